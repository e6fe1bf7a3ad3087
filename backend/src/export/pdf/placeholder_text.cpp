/*
 * Chooses how a placeholder is drawn: in the value's own font through FontMetrics::encode when
 * allowed and possible, else in the standard font nearest_standard_font picks. That fallback needs
 * the text in WinAnsiEncoding, and its width is summed from the standard font's glyph widths,
 * which are in thousandths of an em.
 */
#include "export/pdf/placeholder_text.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>

#include "export/pdf/font_encoding.hpp"
#include "export/pdf/standard_font_metrics.hpp"

namespace veskor::backend::exporting {
namespace {

bool names_any(const std::string& name, std::initializer_list<const char*> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](const char* p) { return name.find(p) != std::string::npos; });
}

// The UTF-8 text in WinAnsiEncoding; nothing when a character has no code there.
std::optional<std::string> win_ansi(std::string_view text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::nullopt;
  std::string out;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // Only printable ASCII and U+00A0 to U+00FF are taken, each as the byte of its code point; "é"
    // becomes 0xE9, and "€" (U+20AC) gives nothing.
    if ((c >= 32 && c <= 126) || (c >= 0xA0 && c <= 0xFF)) out += static_cast<char>(c);
    else return std::nullopt;
  }
  return out;
}

}  // namespace

std::string nearest_standard_font(const FontMetrics* font) {
  std::string name;
  int flags = 0;
  if (font) {
    for (char c : font->base_font()) name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    flags = font->descriptor_flags();
  }
  // Descriptor flag bits: 1 FixedPitch, 2 Serif, 64 Italic, 1 << 18 ForceBold; the lower-cased
  // base font name is searched for the listed substrings as well.
  const bool fixed = (flags & 1) || names_any(name, {"mono", "courier", "consol", "typewriter"});
  const bool serif = (flags & 2) || names_any(name, {"times", "roman", "serif", "georgia", "cambria", "garamond",
                                                      "minion", "book", "palatino", "cmr", "nimbusrom", "libertine"});
  const bool bold = (flags & (1 << 18)) || names_any(name, {"bold", "black", "heavy", "semibold", "demi"});
  const bool italic = (flags & 64) || names_any(name, {"italic", "oblique", "ital", "slant"});
  if (fixed) return std::string("Courier") + (bold && italic ? "-BoldOblique" : bold ? "-Bold" : italic ? "-Oblique" : "");
  // "sans" in the name wins over serif hints, so "dejavusans-book" comes out Helvetica despite
  // "book". A fixed-pitch font is Courier even with serif hints, and a null font gives Helvetica.
  if (serif && !names_any(name, {"sans"})) {
    return bold && italic ? "Times-BoldItalic" : bold ? "Times-Bold" : italic ? "Times-Italic" : "Times-Roman";
  }
  return std::string("Helvetica") + (bold && italic ? "-BoldOblique" : bold ? "-Bold" : italic ? "-Oblique" : "");
}

bool font_holds(const FontMetrics* font, std::string_view placeholder) {
  return font && font->encode(placeholder).has_value();
}

std::optional<PlaceholderRun> placeholder_run(const FontMetrics* font, std::string_view placeholder, bool own_font) {
  if (font && own_font) {
    // The font's own encoding and width are used as is, with `standard` left empty.
    if (auto own = font->encode(placeholder)) return PlaceholderRun{own->bytes, own->width, ""};
  }
  const std::optional<std::string> bytes = win_ansi(placeholder);
  if (!bytes) return std::nullopt;
  PlaceholderRun run;
  run.standard = nearest_standard_font(font);
  const StandardFontMetrics* metrics = standard_font_metrics(run.standard);
  if (!metrics) return std::nullopt;
  run.bytes = *bytes;
  for (char c : *bytes) {
    // Each byte is looked up by its WinAnsi glyph name; one name missing from the metrics fails
    // the whole run.
    const auto found = metrics->widths.find(win_ansi_names()[static_cast<unsigned char>(c)]);
    if (found == metrics->widths.end()) return std::nullopt;
    run.width += found->second / 1000.0;
  }
  return run;
}

}  // namespace veskor::backend::exporting
