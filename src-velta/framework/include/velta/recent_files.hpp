#pragma once
// The desktop's list of recently used files (recently-used.xbel in the user's
// data folder). The toolkit's file chooser enters every file chosen in it
// there, under this application's name, names of confidential documents
// included; this application keeps its dialogs' choices out of that list and
// can remove what it entered earlier.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velta {

// The list's file: recently-used.xbel in the user's data folder.
std::filesystem::path recent_files_path();

// The name under which the toolkit registers this process's entries.
std::string recent_files_application_name();

// Removes `application`'s registration from every entry of the list at
// `file`, and the entries that no other application registered. Other
// applications' registrations stay. A missing file is an empty list. The
// error, if the list could not be read or written.
std::optional<std::string> forget_recent_files_of(const std::filesystem::path& file, std::string_view application);

// Main thread: forget_recent_files_of the list and this application's name,
// keeping the toolkit's copy of the list in step, so that it does not write
// the entries back.
std::optional<std::string> forget_recent_files_of_this_application();

// Main thread, after the toolkit is initialised: files chosen in the file
// choosers of this process never reach the list on disk.
void keep_dialog_choices_out_of_recent_files();

// Main thread: the file chooser has answered with these URIs; they are taken
// out of the list again before the list is next written.
void forget_dialog_choices(const std::vector<std::string>& uris);

// Main thread, before the main loop ends (the toolkit writes the list one
// last time then): takes out the choices that are still pending.
void drop_pending_dialog_choices();

}  // namespace velta
