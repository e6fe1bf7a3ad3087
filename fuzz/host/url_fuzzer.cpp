// The URL parser on arbitrary text: it never fails unsafely, and what it
// serialises reads back the same (the href and the host are stable on
// re-parse). The text up to a first line feed, when there is one, serves as
// the base URL of the rest.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "velta/url.hpp"

namespace {

void require(bool ok, const char* what, std::string_view a, std::string_view b) {
  if (ok) return;
  std::fprintf(stderr, "%s\n  first:  %.*s\n  second: %.*s\n", what, int(a.size()), a.data(), int(b.size()),
               b.data());
  std::abort();
}

void check_round_trip(const velta::Url& url) {
  const std::string href = url.href();
  const auto again = velta::Url::parse(href);
  require(again.has_value(), "a serialised URL does not parse", href, "");
  require(again->href() == href, "the href changes on re-parse", href, again->href());
  require(again->hostname() == url.hostname(), "the host changes on re-parse", url.hostname(), again->hostname());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto url = velta::Url::parse(text)) check_round_trip(*url);
  const std::size_t split = text.find('\n');
  if (split != std::string_view::npos) {
    if (auto base = velta::Url::parse(text.substr(0, split))) {
      if (auto url = velta::Url::parse(text.substr(split + 1), &*base)) check_round_trip(*url);
    }
  }
  return 0;
}
