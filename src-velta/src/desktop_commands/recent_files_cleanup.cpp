#include "desktop_commands/recent_files_cleanup.hpp"

#include "lib/managed_origin.hpp"

namespace veskor {

velta::Answer forget_recent_documents(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                      DesktopServices& services) {
  if (auto refused = ensure_managed_origin(page_url, origin)) return velta::Answer::fail(*refused);
  if (!services.forget_recent_files) return velta::Answer::fail("the recent files could not be cleaned");
  // A small file edited on the main thread, where the toolkit keeps its copy.
  auto failed = run_blocking([&] { return services.forget_recent_files(); });
  if (!failed || *failed) return velta::Answer::fail("the recent files could not be cleaned");
  return velta::Answer::ok(nullptr);
}

}  // namespace veskor
