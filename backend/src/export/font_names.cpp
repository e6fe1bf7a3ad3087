/*
 * Decides which XML attributes hold a font's name, and builds two lists for such names: the
 * surfaces a writer searches for and replaces with placeholders, and the values a check must not
 * find there. Both lists start from the replacements and the originals. They add only a person's
 * family name from surfaces::person_family_name, never a given name, so a font name is replaced
 * only where it holds a whole replaced value or a family name.
 */
#include "export/font_names.hpp"

#include <algorithm>
#include <set>
#include <string_view>

#include "surfaces/person_words.hpp"

namespace veskor::backend::exporting {

namespace {

constexpr std::string_view kPersonType = "PERSON";

// Strips a namespace prefix: "w:rFonts" gives "rFonts" and "style:font-name" gives "font-name". A
// name without a colon comes back whole.
std::string_view font_local_part(const char* name) {
  const std::string_view text(name);
  const std::size_t colon = text.find(':');
  return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

}  // namespace

bool names_a_font(const pugi::xml_node& element, const pugi::xml_attribute& attribute) {
  const std::string_view attr = font_local_part(attribute.name());
  const std::string_view elem = font_local_part(element.name());
  // On rFonts every attribute counts except those ending in "Theme" (asciiTheme, hAnsiTheme, ...)
  // and hint.
  if (elem == "rFonts") return !attr.ends_with("Theme") && attr != "hint";
  if (attr == "val") {
    // A val attribute names a font only on altName or family inside a font element, so other val
    // attributes are left alone.
    return (elem == "altName" || elem == "family") && font_local_part(element.parent().name()) == "font";
  }
  if (attr == "name") return elem == "font" || elem == "font-face";
  if (elem == "sym" && attr == "font") return true;
  return attr.starts_with("font-name") || attr.starts_with("font-family");
}

std::vector<SurfaceReplacement> font_name_surfaces(const ExportSource& source) {
  std::vector<SurfaceReplacement> surfaces = surfaces_of(source.replacements);
  std::set<std::string> seen;
  for (const SurfaceReplacement& s : surfaces) seen.insert(s.surface);
  for (const Replacement& r : source.replacements) {
    if (r.pii_type != kPersonType) continue;
    std::string family = surfaces::person_family_name(r.original);
    // A family name that is already a surface, or one that an earlier person gave, is skipped, so
    // it keeps the placeholder it was first paired with.
    if (!family.empty() && seen.insert(family).second) surfaces.push_back({std::move(family), r.placeholder});
  }
  // Longest first, so a longer surface is matched before a shorter one contained in it;
  // stable_sort keeps the given order among equal lengths.
  std::stable_sort(surfaces.begin(), surfaces.end(), [](const SurfaceReplacement& a, const SurfaceReplacement& b) {
    return a.surface.size() > b.surface.size();
  });
  return surfaces;
}

std::vector<std::string> font_name_values(const ExportSource& source) {
  std::vector<std::string> values;
  std::vector<std::string> people;
  for (const Replacement& r : source.replacements) {
    values.push_back(r.original);
    if (r.pii_type == kPersonType) people.push_back(r.original);
  }
  values.insert(values.end(), source.confirmed_originals.begin(), source.confirmed_originals.end());
  // Confirmed people also give their family names, not only the people among the replacements.
  people.insert(people.end(), source.confirmed_people.begin(), source.confirmed_people.end());
  for (const std::string& person : people) {
    std::string family = surfaces::person_family_name(person);
    if (!family.empty()) values.push_back(std::move(family));
  }
  return values;
}

}  // namespace veskor::backend::exporting
