/*
 * Each command first checks which page may call it (the managed page, or the failure screen for
 * links, logs and restart), then calls the matching desktop service, answering null or a path text
 * on success and a fixed message on any refusal or failure.
 */
#include "desktop_commands/small_services.hpp"

#include "desktop_commands/path_text.hpp"
#include "lib/managed_origin.hpp"

namespace veskor {

velta::Answer write_clipboard_text(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                   const std::string& text, DesktopServices& services) {
  if (auto refused = ensure_managed_origin(page_url, origin)) return velta::Answer::fail(*refused);
  // The limit is on the string's bytes, 2097152; text of exactly that size is accepted.
  if (text.size() > kMaxClipboardBytes) return velta::Answer::fail("clipboard content exceeds the 2 MiB limit");
  // A missing clipboard service and a failed write give the same message.
  if (!services.clipboard || !services.clipboard->write_text(text))
    return velta::Answer::fail("clipboard write failed");
  return velta::Answer::ok(nullptr);
}

velta::Answer open_external_url(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                const std::string& url, const ApprovedLinks& approved, DesktopServices& services) {
  if (auto refused = ensure_failure_screen_origin(page_url, origin)) return velta::Answer::fail(*refused);
  // Approval is checked before the opener, so an unapproved link fails even when no opener exists.
  if (!external_url_approved(url, approved)) return velta::Answer::fail("external URL is not approved");
  // The text as the page sent it, not the parser's serialisation.
  if (!services.opener || !services.opener->open(url)) return velta::Answer::fail("external URL could not be opened");
  return velta::Answer::ok(nullptr);
}

velta::Answer open_app_directory(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                 const std::optional<std::string>& subfolder, DesktopServices& services) {
  // The logs folder is one of the failure screen's commands; the data
  // directory stays with the managed page.
  const bool logs = subfolder && *subfolder == "logs";
  // Any subfolder other than "logs", and none at all, needs the managed page.
  if (auto refused = logs ? ensure_failure_screen_origin(page_url, origin) : ensure_managed_origin(page_url, origin))
    return velta::Answer::fail(*refused);
  std::filesystem::path folder = services.data_dir;
  if (subfolder) folder /= *subfolder;
  std::error_code ec;
  // An existing folder is no error here, so repeated calls succeed.
  std::filesystem::create_directories(folder, ec);  // mode 0777 before the umask
  if (ec) return velta::Answer::fail("data directory is unavailable");
  // The same lossy text is both handed to the opener and answered to the page.
  std::string text = path_text(folder);
  if (!services.opener || !services.opener->open(text))
    return velta::Answer::fail("data directory could not be opened");
  return velta::Answer::ok(std::move(text));
}

velta::Answer restart_application(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                  DesktopServices& services) {
  if (auto refused = ensure_failure_screen_origin(page_url, origin)) return velta::Answer::fail(*refused);
  // Without a restart service the command still answers null.
  if (services.restart) services.restart();
  return velta::Answer::ok(nullptr);
}

}  // namespace veskor
