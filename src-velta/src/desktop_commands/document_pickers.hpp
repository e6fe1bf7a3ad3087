#pragma once
// The three document pickers: one file, several files, or the supported
// documents of one folder. Every chosen document is granted to the
// file-system scope, which is what later admits it to read_document_file.
#include <optional>
#include <string>
#include <vector>

#include "desktop_commands/desktop_services.hpp"
#include "lib/app_state.hpp"
#include "velta/invoke.hpp"

namespace veskor {

// A path, or null on cancel.
velta::Answer pick_document_file(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                 const std::vector<std::string>& extensions, DesktopServices& services);
// An array of picked documents in the dialog's order; [] on cancel.
velta::Answer pick_document_files(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                  const std::vector<std::string>& extensions, DesktopServices& services);
// The folder's supported documents, sorted; null on cancel.
velta::Answer pick_document_folder(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                   const std::vector<std::string>& extensions, DesktopServices& services);

}  // namespace veskor
