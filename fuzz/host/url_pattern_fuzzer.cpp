// URL patterns on arbitrary text: a pattern parses or is refused with
// UrlPatternError, nothing else; a parsed pattern matches URLs without
// failing. The text after a first line feed is the URL matched.
#include <cstdint>
#include <string_view>

#include "velta/url.hpp"
#include "velta/url_pattern.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\n');
  const std::string_view pattern_text = text.substr(0, split);
  try {
    const auto pattern = velta::UrlPattern::parse(pattern_text);
    if (split != std::string_view::npos) {
      if (auto url = velta::Url::parse(text.substr(split + 1))) (void)pattern.matches(*url);
    }
    if (auto url = velta::Url::parse(pattern_text)) (void)pattern.matches(*url);
  } catch (const velta::UrlPatternError&) {
  }
  return 0;
}
