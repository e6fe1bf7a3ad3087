/*
 * Gathers the running application's plug-ins and host services into one DesktopServices value per
 * call. A plug-in that is not found leaves its pointer null, which the shown commands check before
 * use.
 */
#include "desktop_commands/desktop_services.hpp"

#include "desktop_commands/xdg_user_dirs.hpp"
#include "lib/host_files.hpp"
#include "velta/plugins/slots.hpp"
#include "velta/recent_files.hpp"

namespace veskor {

DesktopServices desktop_services(const velta::AppHandle& app) {
  DesktopServices services;
  // The plug-ins live as long as the application; plain pointers suffice.
  if (auto dialogs = velta::find_plugin<velta::DialogPlugin>(app)) services.dialogs = dialogs.get();
  if (auto fs = velta::find_plugin<velta::FsPlugin>(app)) services.scope = &fs->scope();
  if (auto clipboard = velta::find_plugin<velta::ClipboardPlugin>(app)) services.clipboard = clipboard.get();
  if (auto opener = velta::find_plugin<velta::OpenerPlugin>(app)) services.opener = opener.get();
  services.data_dir = host_data_dir();
  services.download_folder = [] { return user_download_folder(); };
  // The handle is captured by value, so the restart closure does not depend on the caller's
  // reference.
  services.restart = [app] { app.restart(); };
  services.forget_recent_files = [] { return velta::forget_recent_files_of_this_application(); };
  return services;
}

}  // namespace veskor
