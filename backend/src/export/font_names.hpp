#pragma once

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "export/export_types.hpp"
#include "export/text_spans.hpp"

// A font's name in an office file ("Times New Roman", "Brennecke Grotesk")
// names the font, which the document's text refers to and a reader's
// machine looks up: it is renamed, and looked for by the check, only where
// it holds a value a person is named by on their own, a replaced value whole
// or a person's family name, never a given name that merely stands in it
// ("Roman" of "Times New Roman", "Georgia"). The same rule holds for every
// reference to the font, so they keep naming one another.
namespace veskor::backend::exporting {

// Whether an attribute names a font or a font's family where a font is
// defined or referred to: a DOCX font table's w:font w:name, w:altName,
// w:family; a run's w:rFonts (not its theme fonts), w:sym's w:font; an
// OpenDocument style:font-face's style:name and every font-name and
// font-family attribute.
bool names_a_font(const pugi::xml_node& element, const pugi::xml_attribute& attribute);

// What a font's name is searched for and replaced with: every replaced value
// and the family name of every replaced person, each by its placeholder;
// longest first.
std::vector<SurfaceReplacement> font_name_surfaces(const ExportSource& source);

// The values a font's name must not hold: every original the check looks
// for, and the family name of every person among them.
std::vector<std::string> font_name_values(const ExportSource& source);

}  // namespace veskor::backend::exporting
