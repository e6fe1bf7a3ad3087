/*
 * Percent-encodes and decodes URL text, and builds what a link target is searched for and checked
 * against. link_target_surfaces takes every replaced surface and adds each name part of a replaced
 * person, paired with that person's placeholder. It then adds the percent-encoded forms through
 * with_url_forms and sorts the result longest first; find_in_link_target matches these surfaces
 * with ValueMatcher. link_target_values lists the strings a target must not hold, including the
 * name parts of confirmed people, for a check that reads targets after unescaped.
 */
#include "export/link_targets.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

#include "surfaces/person_words.hpp"
#include "export/value_matcher.hpp"

namespace veskor::backend::exporting {

std::string percent_encoded(std::string_view text, bool space_as_plus) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Letters and digits as std::isalnum sees them, and "-", "_", "." and "~", pass through; every
    // other byte becomes "%" and two upper-case hex digits. "Anna Nowak" gives "Anna%20Nowak", or
    // "Anna+Nowak" when space_as_plus is set.
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else if (c == ' ' && space_as_plus) {
      out += '+';
    } else {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
  return out;
}

std::vector<SurfaceReplacement> with_url_forms(const std::vector<SurfaceReplacement>& surfaces) {
  std::vector<SurfaceReplacement> out = surfaces;
  for (const SurfaceReplacement& s : surfaces) {
    for (const bool plus : {false, true}) {
      std::string encoded = percent_encoded(s.surface, plus);
      // A surface with nothing to encode, such as "Kowalczyk", would only repeat itself, so it is
      // not added again. The placeholder is encoded in the same mode, so a placeholder holding
      // brackets gets them as escapes too.
      if (encoded == s.surface) continue;
      out.push_back({std::move(encoded), percent_encoded(s.placeholder, plus)});
    }
  }
  return out;
}

std::string unescaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the "%". A lone or malformed "%", as in "100%" or
    // "%zz", is copied unchanged; "%41" becomes "A".
    if (text[i] == '%' && i + 2 < text.size() && g_ascii_isxdigit(text[i + 1]) && g_ascii_isxdigit(text[i + 2])) {
      out.push_back(static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 + g_ascii_xdigit_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

namespace {

constexpr std::string_view kPerson = "PERSON";

}  // namespace

std::vector<SurfaceReplacement> link_target_surfaces(const ExportSource& source) {
  std::vector<SurfaceReplacement> surfaces = surfaces_of(source.replacements);
  std::set<std::string> seen;
  for (const SurfaceReplacement& s : surfaces) seen.insert(s.surface);
  for (const Replacement& r : source.replacements) {
    if (r.pii_type != kPerson) continue;
    for (std::string& part : surfaces::person_name_parts(r.original)) {
      // Each name part is added once; a part that is already a surface keeps the placeholder it
      // was first given.
      if (seen.insert(part).second) surfaces.push_back({std::move(part), r.placeholder});
    }
  }
  // URL forms are added after the name parts, so each name part gets its encoded forms as well.
  surfaces = with_url_forms(surfaces);
  std::stable_sort(surfaces.begin(), surfaces.end(), [](const SurfaceReplacement& a, const SurfaceReplacement& b) {
    return a.surface.size() > b.surface.size();
  });
  return surfaces;
}

std::vector<ByteSpan> find_in_link_target(std::string_view text, const std::vector<SurfaceReplacement>& surfaces) {
  // Empty text or an empty surface list gives no spans, without building a matcher.
  if (text.empty() || surfaces.empty()) return {};
  return ValueMatcher(surfaces).find(text);
}

std::vector<std::string> link_target_values(const ExportSource& source) {
  std::vector<std::string> values;
  std::vector<std::string> people;
  for (const Replacement& r : source.replacements) {
    values.push_back(r.original);
    if (r.pii_type == kPerson) people.push_back(r.original);
  }
  values.insert(values.end(), source.confirmed_originals.begin(), source.confirmed_originals.end());
  people.insert(people.end(), source.confirmed_people.begin(), source.confirmed_people.end());
  for (const std::string& person : people) {
    for (std::string& part : surfaces::person_name_parts(person)) values.push_back(std::move(part));
  }
  return values;
}

}  // namespace veskor::backend::exporting
