#pragma once
// What the desktop commands use of the platform, behind small interfaces so
// that their logic runs without a display: the dialogs, the file-system
// scope, the clipboard, the opener, the data directory, the download folder
// and the restart.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "velta/app.hpp"
#include "velta/plugins/clipboard_plugin.hpp"
#include "velta/plugins/dialog_plugin.hpp"
#include "velta/plugins/fs_scope.hpp"
#include "velta/plugins/opener_plugin.hpp"

namespace veskor {

struct DesktopServices {
  velta::FileDialogs* dialogs = nullptr;
  velta::FsScope* scope = nullptr;
  velta::ClipboardWriter* clipboard = nullptr;
  velta::Opener* opener = nullptr;
  std::filesystem::path data_dir;
  std::function<std::optional<std::filesystem::path>()> download_folder;
  // Sets the restart-on-exit flag and asks the application to exit.
  std::function<void()> restart;
  // Removes this application's entries from the desktop's recent files (main
  // thread); the error, if any.
  std::function<std::optional<std::string>()> forget_recent_files;
};

// The services of the running application: its plug-ins, the host's data
// directory, the user's download folder and the framework's restart.
DesktopServices desktop_services(const velta::AppHandle& app);

// Runs a step that waits (a dialog, a file read or write) in place: command
// tasks already run on the blocking-task pool. Answers nothing when the step
// did not complete.
template <class Step>
auto run_blocking(Step&& step) -> std::optional<decltype(step())> {
  try {
    return step();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace veskor
