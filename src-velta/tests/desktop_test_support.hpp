/*
 * Test doubles for the desktop command services. ScriptedDialogs replays queued replies in call
 * order and records each call's name and options. The opener and clipboard record every target or
 * text and answer with a settable success flag. ScratchDir gives a test a temporary folder that is
 * deleted on destruction. Services owns one of each, and its bind returns a DesktopServices
 * holding pointers and lambdas into that Services object, so the Services must outlive any use of
 * the bound value.
 */
#pragma once
// Shared fixtures of the desktop command tests: a scripted dialog, recording
// clipboard and opener, a managed origin, and a scratch folder.
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "desktop_commands/desktop_services.hpp"
#include "lib/app_state.hpp"
#include "lib/managed_origin.hpp"

namespace veskor::testing {

// Page addresses used as request origins in tests; the managed one uses port 8123, the same port
// managed_origin_on_8123 stores.
inline constexpr const char* kManagedPage = "http://127.0.0.1:8123/index.html";
inline constexpr const char* kEmbeddedPage = "velta://localhost/index.html";

inline ManagedOrigin managed_origin_on_8123() {
  ManagedOrigin origin;
  // The value is written through the handle's lock guard, so the origin's shared state is set the
  // same way other holders of the handle would read it.
  auto locked = origin.handle->lock();
  *locked.guard() = ManagedOriginValue{"launch", 8123};
  return origin;
}

// Each dialog call takes the next scripted answer; a DialogError entry is
// thrown, as when the dialog never answered. The options of every call are
// kept for inspection.
class ScriptedDialogs : public velta::FileDialogs {
 public:
  using Single = std::optional<velta::DialogPath>;
  using Many = std::optional<std::vector<velta::DialogPath>>;
  using Reply = std::variant<Single, Many, bool, velta::DialogError>;

  // Replies are consumed first in, first out across all dialog methods, so they must be scripted
  // in the order the command under test will call the dialogs.
  void script(Reply reply) { replies_.push_back(std::move(reply)); }

  Single pick_file(const velta::FileDialogOptions& o) override { return next<Single>(o, "pick_file"); }
  Many pick_files(const velta::FileDialogOptions& o) override { return next<Many>(o, "pick_files"); }
  Single pick_folder(const velta::FileDialogOptions& o) override { return next<Single>(o, "pick_folder"); }
  Single save_file(const velta::FileDialogOptions& o) override { return next<Single>(o, "save_file"); }
  // Message dialogs also consume a scripted reply, which must hold a bool; their options go to
  // messages, while the call name joins the same calls list as the file dialogs.
  bool show_message(const velta::MessageDialogOptions& o) override {
    messages.push_back(o);
    calls.push_back("show_message");
    return take<bool>();
  }

  // Names of every dialog call in order, across file and message dialogs.
  std::vector<std::string> calls;
  std::vector<velta::FileDialogOptions> file_options;
  std::vector<velta::MessageDialogOptions> messages;

 private:
  template <class T>
  T next(const velta::FileDialogOptions& o, const char* name) {
    file_options.push_back(o);
    calls.push_back(name);
    return take<T>();
  }
  template <class T>
  T take() {
    // An exhausted script throws DialogError, so an unexpected extra dialog call shows up as a
    // dialog failure rather than a default answer.
    if (replies_.empty()) throw velta::DialogError("no scripted reply");
    Reply reply = std::move(replies_.front());
    replies_.pop_front();
    // The entry is popped before it is thrown, so the next call moves on to the following reply.
    if (auto* error = std::get_if<velta::DialogError>(&reply)) throw *error;
    // A reply of the wrong alternative makes std::get throw std::bad_variant_access; for example,
    // a Single scripted for pick_files.
    return std::get<T>(std::move(reply));
  }
  std::deque<Reply> replies_;
};

class RecordingOpener : public velta::Opener {
 public:
  bool open(const std::string& target) override {
    opened.push_back(target);
    // The target is recorded whether or not the open is made to fail.
    return succeed;
  }
  bool succeed = true;
  std::vector<std::string> opened;
};

class RecordingClipboard : public velta::ClipboardWriter {
 public:
  bool write_text(std::string_view text) override {
    written.emplace_back(text);
    return succeed;
  }
  bool succeed = true;
  std::vector<std::string> written;
};

// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    // mkdtemp replaces the trailing six X characters in place and creates the folder with mode
    // 0700; the filled-in pattern becomes the path.
    std::string pattern = (std::filesystem::temp_directory_path() / "veskor-desktop-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    // Removal errors go into ec, so the destructor never throws.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& path, const std::string& contents = "x") {
  // Binary mode with truncation writes contents byte for byte; the default gives a one-byte file.
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A sparse file of exactly `size` bytes.
inline void make_sparse(const std::filesystem::path& path, std::uint64_t size) {
  // Writing empty contents first truncates any existing file to zero before resize_file extends
  // it.
  write_file(path, "");
  std::filesystem::resize_file(path, size);
}

inline std::string error_of(const velta::Answer& answer) {
  // A non-error answer yields a marker holding its JSON, so a failed comparison shows what came
  // back instead.
  return answer.kind == velta::Answer::Kind::Error ? answer.error : "<no error: " + answer.json.dump() + ">";
}

struct Services {
  ScriptedDialogs dialogs;
  velta::FsScope scope;
  RecordingClipboard clipboard;
  RecordingOpener opener;
  std::optional<std::filesystem::path> downloads;
  int restarts = 0;
  // The lambdas capture this, so the bound services read downloads and count restarts on this
  // object at call time; the default data_dir is an empty path passed through as is.
  DesktopServices bind(const std::filesystem::path& data_dir = {}) {
    DesktopServices s;
    s.dialogs = &dialogs;
    s.scope = &scope;
    s.clipboard = &clipboard;
    s.opener = &opener;
    s.data_dir = data_dir;
    s.download_folder = [this] { return downloads; };
    s.restart = [this] { ++restarts; };
    return s;
  }
};

}  // namespace veskor::testing
