#pragma once
// The short main-thread services: clipboard text, approved links, the log and
// data folders, and restart.
#include <optional>
#include <string>

#include "desktop_commands/approved_links.hpp"
#include "desktop_commands/desktop_services.hpp"
#include "lib/app_state.hpp"
#include "velta/invoke.hpp"

namespace veskor {

inline constexpr std::size_t kMaxClipboardBytes = 2 * 1024 * 1024;

velta::Answer write_clipboard_text(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                   const std::string& text, DesktopServices& services);

velta::Answer open_external_url(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                const std::string& url, const ApprovedLinks& approved, DesktopServices& services);

// Opens the data directory, or the folder `subfolder` inside it, creating it
// first; answers its path text.
velta::Answer open_app_directory(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                 const std::optional<std::string>& subfolder, DesktopServices& services);

velta::Answer restart_application(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                  DesktopServices& services);

}  // namespace veskor
