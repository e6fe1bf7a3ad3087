#pragma once
// Which external links the page may open: https on the maker's web hosts, and
// mail to the maker's support address.
#include <string>
#include <string_view>
#include <vector>

namespace veskor {

struct ApprovedLinks {
  std::vector<std::string> web_hosts;  // web, www and download host
  std::string support_address;
};

// The settings this build was made with.
const ApprovedLinks& approved_links();

// The approval rule on the text the page sent: no white space, control
// character or backslash anywhere and no ";" before the path; then the parsed
// URL's scheme and host (https on an approved web host) or the support
// address alone (mailto, without a query).
bool external_url_approved(std::string_view text, const ApprovedLinks& approved);

}  // namespace veskor
