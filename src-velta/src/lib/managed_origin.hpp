#pragma once
// Which page may call a host command, and where the application's web views
// may navigate: first only to the embedded pages, then, once the backend has
// announced itself, only to its loopback origin.
#include <optional>
#include <string>
#include <string_view>

#include "lib/app_state.hpp"
#include "velta/url.hpp"

namespace veskor {

inline constexpr const char* kUnmanagedOrigin = "unmanaged webview origin";

// Scheme "http", host "127.0.0.1" and an explicit port equal to the stored one.
bool url_on_managed_origin(const velta::Url& url, const ManagedOrigin& origin);

// The strict rule, for the calling page's URL (none when it could not be read).
bool webview_on_managed_origin(const std::optional<std::string>& page_url, const ManagedOrigin& origin);

// The strict rule as a command check: empty on success, else the error text.
std::optional<std::string> ensure_managed_origin(const std::optional<std::string>& page_url,
                                                 const ManagedOrigin& origin);

// The boot rule: the strict rule, or an embedded page while the origin is unset.
bool boot_origin_allowed(const std::optional<std::string>& page_url, const ManagedOrigin& origin);

// The rule of the failure screen's commands (restart, the logs folder, the
// support links): the boot rule as a command check, so that after a launch
// that failed before any origin was stored the embedded page can still ask
// for them. Empty on success, else the error text.
std::optional<std::string> ensure_failure_screen_origin(const std::optional<std::string>& page_url,
                                                        const ManagedOrigin& origin);

// The navigation hook of the "managed-origin" plug-in.
bool guard_in_app_navigation(const ManagedOrigin& origin, std::string_view target);

// A copy of the stored value, or none when unset or poisoned.
std::optional<ManagedOriginValue> managed_origin_snapshot(const ManagedOrigin& origin);

}  // namespace veskor
