#pragma once
// Native dialogs: open, open-many, folder and save file choosers, and a message
// dialog. Each call blocks its caller until the user answers, so it must come
// from a worker thread: the dialog itself runs on the main thread, which stays
// free for window and web view events while it is open.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "velta/app.hpp"

namespace velta {

// One location a file chooser answered: a local path, or a URL when the
// chosen location has no local path.
struct DialogPath {
  enum class Kind { Path, Url };
  Kind kind = Kind::Path;
  std::string value;  // the path's bytes, or the URL text

  static DialogPath path(std::filesystem::path p) { return {Kind::Path, p.native()}; }
  static DialogPath url(std::string u) { return {Kind::Url, std::move(u)}; }
  bool operator==(const DialogPath&) const = default;
};

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without dots; matched without case
};

struct FileDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
  std::optional<std::filesystem::path> start_folder;
  std::optional<std::string> file_name;        // proposed name (save dialog)
  std::optional<std::string> parent_window;    // label; none leaves the dialog unattached
};

enum class MessageKind { Info, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo };

struct MessageDialogOptions {
  std::string title;
  std::string message;
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
  std::optional<std::string> parent_window;
};

// The dialog could not be shown or its answer never came (called on the main
// thread, or the main loop ended first).
class DialogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the host's commands need of native dialogs; tests script it.
// Every operation answers nothing when the user cancels, and throws
// DialogError when the dialog could not run to an answer.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual std::optional<DialogPath> pick_file(const FileDialogOptions& options) = 0;
  virtual std::optional<std::vector<DialogPath>> pick_files(const FileDialogOptions& options) = 0;
  virtual std::optional<DialogPath> pick_folder(const FileDialogOptions& options) = 0;
  // The save dialog asks before an existing file is chosen.
  virtual std::optional<DialogPath> save_file(const FileDialogOptions& options) = 0;
  // True exactly when the user pressed Yes (or OK); any other close is false.
  virtual bool show_message(const MessageDialogOptions& options) = 0;
};

// The "dialog" plug-in: GTK file choosers and message dialogs.
class DialogPlugin : public Plugin, public FileDialogs {
 public:
  std::string name() const override { return "dialog"; }
  void initialize(AppHandle& app) override;

  std::optional<DialogPath> pick_file(const FileDialogOptions& options) override;
  std::optional<std::vector<DialogPath>> pick_files(const FileDialogOptions& options) override;
  std::optional<DialogPath> pick_folder(const FileDialogOptions& options) override;
  std::optional<DialogPath> save_file(const FileDialogOptions& options) override;
  bool show_message(const MessageDialogOptions& options) override;

 private:
  std::weak_ptr<AppCore> core_;
};

}  // namespace velta
