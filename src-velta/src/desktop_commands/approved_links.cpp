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

namespace {

// White space anywhere (ASCII or Unicode), control characters, or a
// backslash: the URL parser drops or rewrites them, so the text the opener
// is handed would not be the URL that was approved.
bool has_unsafe_characters(std::string_view text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7F || c == '\\') return true;
  // C1 controls and Unicode white space, in UTF-8.
  static constexpr std::string_view kUnicode[] = {
      "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
      "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF"};
  for (auto code : kUnicode)
    if (text.find(code) != std::string_view::npos) return true;
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) == 0xC2 && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  return false;
}

// A ";" in the part after "//" and before the path: readers of URLs do not
// agree where such a user name or host ends.
bool authority_has_semicolon(std::string_view text) {
  const auto start = text.find("//");
  if (start == std::string_view::npos) return false;
  const auto authority = text.substr(start + 2, text.find_first_of("/?#", start + 2) - (start + 2));
  return authority.find(';') != std::string_view::npos;
}

}  // namespace

bool external_url_approved(std::string_view text, const ApprovedLinks& approved) {
  if (has_unsafe_characters(text) || authority_has_semicolon(text)) return false;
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
