/*
 * Implements the three document pickers along one shared path. common_start applies the origin
 * rule and normalizes the extensions; the dialog then runs through run_blocking. Each chosen path
 * must be local and must be granted to the file-system scope before it is answered. A thrown
 * dialog error, a missing plug-in included, becomes a dialog-failure answer.
 */
#include "desktop_commands/document_pickers.hpp"

#include "desktop_commands/local_path.hpp"
#include "desktop_commands/path_text.hpp"
#include "desktop_commands/supported_documents.hpp"
#include "lib/managed_origin.hpp"

namespace veskor {

namespace {

constexpr const char* kFileDialogFailed = "the native file dialog failed";
constexpr const char* kFolderDialogFailed = "the native folder dialog failed";

// What the three pickers share before their dialog: the origin rule, the
// extension list and the dialog's description. Answers the error, if any.
std::optional<std::string> common_start(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                        const std::vector<std::string>& extensions, std::string title,
                                        bool with_filter, velta::FileDialogOptions& options,
                                        std::vector<std::string>& allowed) {
  // A refused origin is answered before the extensions are looked at.
  if (auto refused = ensure_managed_origin(page_url, origin)) return refused;
  auto normalized = normalize_document_extensions(extensions);
  if (!normalized) return normalized.error;
  // The normalized list feeds both the dialog's filter and the later extension checks on what the
  // user picked.
  allowed = std::move(*normalized);
  options.title = std::move(title);
  // The folder picker passes false: its dialog gets no file filter.
  if (with_filter) options.filters.push_back(velta::FileFilter{"Documents", allowed});
  return std::nullopt;
}

velta::FileDialogs& dialogs_of(DesktopServices& services) {
  // Thrown rather than returned, so that run_blocking reports a missing plug-in the same way as a
  // failed dialog.
  if (!services.dialogs) throw velta::DialogError("no dialog plug-in");
  return *services.dialogs;
}

bool grant(DesktopServices& services, const std::filesystem::path& path) {
  // A missing scope counts as a failed grant. grant_file's result holds a value only on error, so
  // an empty one means granted.
  return services.scope && !services.scope->grant_file(path).has_value();
}

}  // namespace

velta::Answer pick_document_file(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                 const std::vector<std::string>& extensions, DesktopServices& services) {
  velta::FileDialogOptions options;
  std::vector<std::string> allowed;
  if (auto error = common_start(page_url, origin, extensions, "Open document", true, options, allowed))
    return velta::Answer::fail(*error);
  auto chosen = run_blocking([&] { return dialogs_of(services).pick_file(options); });
  if (!chosen) return velta::Answer::fail(kFileDialogFailed);
  // The outer optional is empty when the dialog threw; the inner one is empty when the user
  // cancelled, which is answered as null.
  if (!*chosen) return velta::Answer::ok(nullptr);
  auto path = local_path(**chosen);
  if (!path) return velta::Answer::fail("the selected document is not a local file");
  if (!grant(services, *path)) return velta::Answer::fail("the selected document could not be granted");
  return velta::Answer::ok(path_text(*path));
}

velta::Answer pick_document_files(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                  const std::vector<std::string>& extensions, DesktopServices& services) {
  velta::FileDialogOptions options;
  std::vector<std::string> allowed;
  if (auto error = common_start(page_url, origin, extensions, "Open documents", true, options, allowed))
    return velta::Answer::fail(*error);
  auto chosen = run_blocking([&] { return dialogs_of(services).pick_files(options); });
  if (!chosen) return velta::Answer::fail(kFileDialogFailed);
  std::vector<PickedDocument> documents;
  if (*chosen) {
    for (const auto& entry : **chosen) {
      auto path = local_path(entry);
      if (!path) return velta::Answer::fail("a selected document is not a local file");
      // An entry with an unsupported extension is silently left out. A non-local path or a failed
      // grant instead fails the whole answer.
      if (!is_supported_document(*path, allowed)) continue;
      if (!grant(services, *path)) return velta::Answer::fail("a selected document could not be granted");
      documents.push_back(picked_document(*path));
    }
  }
  // On cancel, documents stays empty, so the answer is [].
  return velta::Answer::ok(picked_documents_json(documents));
}

velta::Answer pick_document_folder(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                   const std::vector<std::string>& extensions, DesktopServices& services) {
  velta::FileDialogOptions options;
  std::vector<std::string> allowed;
  if (auto error = common_start(page_url, origin, extensions, "Choose a folder of documents", false, options, allowed))
    return velta::Answer::fail(*error);
  auto chosen = run_blocking([&] { return dialogs_of(services).pick_folder(options); });
  if (!chosen) return velta::Answer::fail(kFolderDialogFailed);
  if (!*chosen) return velta::Answer::ok(nullptr);
  auto folder = local_path(**chosen);
  if (!folder) return velta::Answer::fail("the selected folder is not a local directory");
  // The listing can throw, which run_blocking turns into nothing, or it can return its own error,
  // which is answered as given.
  auto listed = run_blocking([&] { return list_supported_documents(*folder, allowed); });
  if (!listed) return velta::Answer::fail("the folder could not be listed");
  if (!*listed) return velta::Answer::fail(listed->error);
  std::vector<PickedDocument> documents;
  // Each listed document is granted in turn; one failed grant fails the whole answer.
  for (const auto& path : **listed) {
    if (!grant(services, path)) return velta::Answer::fail("a document in the folder could not be granted");
    documents.push_back(picked_document(path));
  }
  return velta::Answer::ok(picked_documents_json(documents));
}

}  // namespace veskor
