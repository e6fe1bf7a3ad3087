#include "lib/managed_origin.hpp"

#include "lib/host_files.hpp"

namespace veskor {

namespace {

// The embedded pages: the layer's own scheme, on either of its two hosts. No
// http form: the layer never serves one, and another program could.
bool is_embedded(const velta::Url& url) {
  return url.scheme() == "velta" && (url.hostname() == "localhost" || url.hostname() == "velta.localhost");
}

// Unset only when the lock is sound and holds no value; a poisoned lock counts
// as set, so that it refuses the embedded pages too.
bool origin_unset(const ManagedOrigin& origin) {
  auto locked = origin.handle->lock();
  if (locked.poisoned()) return false;
  return !locked.guard()->has_value();
}

// The stored port; none when unset or poisoned. The lock is held only to copy.
std::optional<std::uint16_t> stored_port(const ManagedOrigin& origin) {
  auto locked = origin.handle->lock();
  if (locked.poisoned() || !locked.guard()->has_value()) return std::nullopt;
  return (*locked.guard())->port;
}

}  // namespace

std::optional<ManagedOriginValue> managed_origin_snapshot(const ManagedOrigin& origin) {
  auto locked = origin.handle->lock();
  if (locked.poisoned()) return std::nullopt;
  return *locked.guard();
}

bool url_on_managed_origin(const velta::Url& url, const ManagedOrigin& origin) {
  const auto port = stored_port(origin);
  if (!port) return false;
  // The parsed URL carries a port only when it is not the scheme's default,
  // so a stored port of 80 never matches.
  return url.scheme() == "http" && url.hostname() == "127.0.0.1" && url.port() == port;
}

bool webview_on_managed_origin(const std::optional<std::string>& page_url, const ManagedOrigin& origin) {
  if (!page_url) return false;
  auto url = velta::Url::parse(*page_url);
  return url && url_on_managed_origin(*url, origin);
}

std::optional<std::string> ensure_managed_origin(const std::optional<std::string>& page_url,
                                                 const ManagedOrigin& origin) {
  if (webview_on_managed_origin(page_url, origin)) return std::nullopt;
  return std::string(kUnmanagedOrigin);
}

bool boot_origin_allowed(const std::optional<std::string>& page_url, const ManagedOrigin& origin) {
  if (webview_on_managed_origin(page_url, origin)) return true;
  const bool unset = origin_unset(origin);
  if (!page_url) return false;
  if (!unset) return false;
  auto url = velta::Url::parse(*page_url);
  return url && is_embedded(*url);
}

std::optional<std::string> ensure_failure_screen_origin(const std::optional<std::string>& page_url,
                                                        const ManagedOrigin& origin) {
  if (boot_origin_allowed(page_url, origin)) return std::nullopt;
  return std::string(kUnmanagedOrigin);
}

namespace {

bool carries_credentials(const velta::Url& url) { return !url.username().empty() || !url.password().empty(); }

// The serialised target for the log, without its user name and password.
std::string logged_target(const velta::Url& url) {
  if (!carries_credentials(url)) return url.href();
  return url.protocol() + "//" + url.host() + url.pathname() + url.search() + url.hash();
}

}  // namespace

bool guard_in_app_navigation(const ManagedOrigin& origin, std::string_view target) {
  auto url = velta::Url::parse(target);
  bool allowed = false;
  // A target with a user name or password is never one of the app's own pages.
  if (url && !carries_credentials(*url))
    allowed = origin_unset(origin) ? is_embedded(*url) : url_on_managed_origin(*url, origin);
  if (!allowed) host_log("Blocked in-app navigation to " + (url ? logged_target(*url) : std::string(target)));
  return allowed;
}

}  // namespace veskor
