#include "desktop_commands/approved_links.hpp"

#include <algorithm>

#include "velta/url.hpp"

// Settings of the build (cmake/desktop_settings.cmake); these defaults apply
// when the build names none.
#ifndef VESKOR_WEB_HOST
#define VESKOR_WEB_HOST "veskor.app"
#endif
#ifndef VESKOR_WWW_HOST
#define VESKOR_WWW_HOST "www.veskor.app"
#endif
#ifndef VESKOR_DOWNLOAD_HOST
#define VESKOR_DOWNLOAD_HOST "download.veskor.app"
#endif
#ifndef VESKOR_SUPPORT_ADDRESS
#define VESKOR_SUPPORT_ADDRESS "support@veskor.app"
#endif

namespace veskor {

const ApprovedLinks& approved_links() {
  static const ApprovedLinks links{{VESKOR_WEB_HOST, VESKOR_WWW_HOST, VESKOR_DOWNLOAD_HOST}, VESKOR_SUPPORT_ADDRESS};
  return links;
}

bool external_url_approved(std::string_view text, const ApprovedLinks& approved) {
  auto url = velta::Url::parse(text);
  if (!url) return false;
  if (url->scheme() == "https") {
    const auto& hosts = approved.web_hosts;
    return std::find(hosts.begin(), hosts.end(), url->hostname()) != hosts.end();
  }
  if (url->scheme() == "mailto")
    return url->has_opaque_path() && url->pathname() == approved.support_address && !url->query().has_value();
  return false;
}

}  // namespace veskor
