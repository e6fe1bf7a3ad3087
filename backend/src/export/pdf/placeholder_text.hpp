#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "export/pdf/font_metrics.hpp"

// The placeholder as a page shows it: in the font of the value it stands
// for where that font holds its characters, else in the standard font that
// comes nearest to it (Helvetica, Times or Courier, bold and italic as the
// value was), which a PDF uses without embedding it.
namespace veskor::backend::exporting {

struct PlaceholderRun {
  std::string bytes;     // the placeholder in the font's codes
  double width = 0;      // its advance in ems
  std::string standard;  // the standard font to add to the resources; empty: the value's own font
};

// Nothing when no font holds the placeholder's characters (outside
// WinAnsiEncoding) or the standard fonts' metrics cannot be read. With
// `own_font` false the standard font is taken even where the value's font
// holds the characters (so that the placeholders of one font all come out
// in one).
std::optional<PlaceholderRun> placeholder_run(const FontMetrics* font, std::string_view placeholder,
                                              bool own_font = true);

// Whether the value's font holds the placeholder's characters.
bool font_holds(const FontMetrics* font, std::string_view placeholder);

// The standard font nearest to a font: by its name and descriptor flags.
std::string nearest_standard_font(const FontMetrics* font);

}  // namespace veskor::backend::exporting
