#pragma once

#include <array>
#include <string>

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
