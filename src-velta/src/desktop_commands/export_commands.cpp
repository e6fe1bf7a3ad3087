#include "desktop_commands/export_commands.hpp"

#include "desktop_commands/export_name.hpp"
#include "desktop_commands/local_path.hpp"
#include "desktop_commands/path_text.hpp"
#include "desktop_commands/export_file_write.hpp"
#include "desktop_commands/export_payload.hpp"
#include "desktop_commands/in_flight_limit.hpp"
#include "lib/host_files.hpp"
#include "lib/managed_origin.hpp"

namespace veskor {

namespace {

bool is_existing_directory(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

// Chosen paths are kept and looked up by their components, so that a doubled
// separator, a "." component or a trailing separator names the same choice.
std::filesystem::path choice_key(const std::filesystem::path& path) { return velta::path_by_components(path); }

// The folder holding `path`; none for a root or a bare name.
std::optional<std::filesystem::path> folder_of(const std::filesystem::path& path) {
  const std::filesystem::path key = choice_key(path);
  if (!key.has_filename() || !key.has_parent_path()) return std::nullopt;
  return key.parent_path();
}

// The folder an export to `path` is written in: the one holding it, or the
// current directory for a bare name.
std::filesystem::path write_folder_of(const std::filesystem::path& path) {
  return folder_of(path).value_or(std::filesystem::path("."));
}

}  // namespace

Outcome<std::optional<std::filesystem::path>> export_start_folder(
    ExportSaveState& state, const std::function<std::optional<std::filesystem::path>()>& download_folder) {
  using Out = Outcome<std::optional<std::filesystem::path>>;
  std::optional<std::filesystem::path> last;
  {
    auto locked = state.lock.lock();
    if (locked.poisoned()) return Out::fail(kSaveStateUnavailable);
    last = locked.guard()->last_folder;
  }
  if (last && is_existing_directory(*last)) return Out::ok(last);
  if (download_folder) {
    if (auto downloads = download_folder(); downloads && is_existing_directory(*downloads)) return Out::ok(downloads);
  }
  return Out::ok(std::nullopt);
}

velta::Answer pick_export_path(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                               ExportSaveState& state, const std::string& filename, DesktopServices& services) {
  if (auto refused = ensure_managed_origin(page_url, origin)) return velta::Answer::fail(*refused);
  auto name = sanitize_export_name(filename);
  if (!name) return velta::Answer::fail(name.error);
  auto start = export_start_folder(state, services.download_folder);
  if (!start) return velta::Answer::fail(start.error);

  velta::FileDialogOptions options;
  options.title = "Save";
  if (*start) {
    options.start_folder = **start;
    options.file_name = unique_export_name(**start, *name);
  } else {
    options.file_name = *name;
  }
  auto chosen = run_blocking([&] {
    if (!services.dialogs) throw velta::DialogError("no dialog plug-in");
    return services.dialogs->save_file(options);
  });
  if (!chosen) return velta::Answer::fail("the native save dialog failed");
  if (!*chosen) return velta::Answer::ok(nullptr);
  auto path = local_path(**chosen);
  if (!path) return velta::Answer::fail("the chosen location is not a local file");
  auto choice = export_choice(*path);

  {
    auto locked = state.lock.lock();
    if (locked.poisoned()) return velta::Answer::fail(kSaveStateUnavailable);
    auto& value = *locked.guard();
    value.last_folder = folder_of(*path);
    // Chosen again: the folder's identity is the one of the latest choice.
    value.chosen.insert_or_assign(std::move(choice.first), choice.second);
  }
  return velta::Answer::ok(path_text(*path));
}

ExportChoices::value_type export_choice(const std::filesystem::path& chosen) {
  return {choice_key(chosen), directory_identity(write_folder_of(chosen))};
}

Outcome<std::string> write_export_bytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                        const std::optional<velta::FileIdentity>& chosen_folder, bool owner_only) {
  using Out = Outcome<std::string>;
  // The folder is the one the user chose, not whatever its path names by
  // now: moved away and replaced by another folder or by a link, it counts
  // as gone.
  const std::optional<FolderHandle> folder =
      chosen_folder ? open_chosen_folder(write_folder_of(path), *chosen_folder) : std::nullopt;
  if (!folder) return Out::fail("the chosen folder no longer exists");
  if (replace_export_file(*folder, path.filename().native(), bytes, owner_only))
    return Out::fail("the artifact could not be written to the chosen location");
  return Out::ok(path_text(path));
}

velta::Answer write_export_file(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                ExportSaveState& state, const std::string& path_argument,
                                std::string_view contents_base64, bool owner_only, std::uint64_t limit) {
  if (auto refused = ensure_managed_origin(page_url, origin)) return velta::Answer::fail(*refused);
  const std::filesystem::path path(path_argument);
  std::optional<velta::FileIdentity> chosen_folder;
  {
    auto locked = state.lock.lock();
    if (locked.poisoned()) return velta::Answer::fail(kSaveStateUnavailable);
    // Taken out before anything else: the choice is spent whatever follows.
    auto choice = locked.guard()->chosen.extract(choice_key(path));
    if (!choice) return velta::Answer::fail("the destination was not chosen in a save dialog");
    chosen_folder = choice.mapped();
  }
  auto decoded = decode_export_payload(contents_base64, limit);
  if (const auto* error = std::get_if<PayloadError>(&decoded))
    return velta::Answer::fail(*error == PayloadError::TooLarge ? "the artifact exceeds the 1 GiB limit"
                                                                : "the artifact payload was not valid base64");
  const auto& bytes = std::get<std::vector<std::uint8_t>>(decoded);
  // A write stuck in the kernel holds its slot; with every slot held the
  // write is refused at once rather than waiting on a pool thread.
  auto slot = export_write_limit().try_enter();
  if (!slot) return velta::Answer::fail("the native file write failed");
  auto written = run_blocking([&] { return write_export_bytes(path, bytes, chosen_folder, owner_only); });
  if (!written) return velta::Answer::fail("the native file write failed");
  if (!*written) return velta::Answer::fail(written->error);
  return velta::Answer::ok(std::move(*written->value));
}

}  // namespace veskor
