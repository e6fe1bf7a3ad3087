#pragma once

#include <array>
#include <string>
#include <string_view>

// The glyph names of the simple-font encodings a PDF names.
namespace veskor::backend::exporting {

using GlyphNames = std::array<std::string, 256>;  // code -> glyph name ("" when none)

// WinAnsiEncoding; its printable ASCII part is also the glyph name of each
// ASCII character.
const GlyphNames& win_ansi_names();

// The encoding a font dictionary's /Encoding names: "/WinAnsiEncoding",
// "/MacRomanEncoding" or "/StandardEncoding" (the standard fonts' own
// text encoding, given as `builtin`). MacRoman is taken as WinAnsi in its
// ASCII part and as `builtin` above it.
GlyphNames named_encoding(const std::string& name, const GlyphNames& builtin);

}  // namespace veskor::backend::exporting

namespace veskor::backend::exporting {

// The text (UTF-8) a glyph name stands for: the names of WinAnsiEncoding,
// "uniXXXX" and "uXXXX" names, ligatures ("f_i", "fi") and names with a
// suffix ("a.sc"); empty when the name says nothing.
std::string glyph_name_text(std::string_view name);

}  // namespace veskor::backend::exporting
