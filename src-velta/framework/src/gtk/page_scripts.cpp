// The page side of the command channel, injected into the top frame of every
// page of the application's windows.
#include "app_core.hpp"

namespace velta {

const std::vector<std::string_view>& page_scripts();  // generated from js/

void inject_page_scripts(AppCore&, WebKitUserContentManager* manager) {
  for (auto script : page_scripts()) {
    std::string source(script);
    auto* user_script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, user_script);
    webkit_user_script_unref(user_script);
  }
}

}  // namespace velta
