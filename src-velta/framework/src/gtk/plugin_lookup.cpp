// The plug-ins of a built application, for code that needs a plug-in's
// services rather than its commands.
#include "app_core.hpp"
#include "velta/plugins/slots.hpp"

namespace velta {

// Set once when the application is built and never changed afterwards, so it
// may be read from any thread.
std::vector<std::shared_ptr<Plugin>> registered_plugins(const AppHandle& app) {
  if (!app.core()) return {};
  return app.core()->plugins;
}

}  // namespace velta
