/*
 * Builds the WinAnsiEncoding glyph-name table once from two string tables and derives a font's
 * named encoding from it and a builtin table. A second table, also built on first use, maps glyph
 * names to code points; it is seeded from the same WinAnsi table plus a few extra names.
 * glyph_name_text uses that table, with the "uniXXXX" and "uXXXX" forms, to turn a glyph name into
 * UTF-8 text.
 */
#include "export/pdf/font_encoding.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "util/utf8.hpp"

namespace veskor::backend::exporting {
namespace {

// Codes 32..126 and 128..255 of WinAnsiEncoding.
constexpr const char* kAscii[] = {
    "space", "exclam", "quotedbl", "numbersign", "dollar", "percent", "ampersand", "quotesingle", "parenleft",
    "parenright", "asterisk", "plus", "comma", "hyphen", "period", "slash", "zero", "one", "two", "three", "four",
    "five", "six", "seven", "eight", "nine", "colon", "semicolon", "less", "equal", "greater", "question", "at", "A",
    "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W",
    "X", "Y", "Z", "bracketleft", "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c",
    "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y",
    "z", "braceleft", "bar", "braceright", "asciitilde"};
constexpr const char* kHigh[] = {
    "Euro", "", "quotesinglbase", "florin", "quotedblbase", "ellipsis", "dagger", "daggerdbl", "circumflex",
    "perthousand", "Scaron", "guilsinglleft", "OE", "", "Zcaron", "", "", "quoteleft", "quoteright", "quotedblleft",
    "quotedblright", "bullet", "endash", "emdash", "tilde", "trademark", "scaron", "guilsinglright", "oe", "", "zcaron",
    "Ydieresis", "space", "exclamdown", "cent", "sterling", "currency", "yen", "brokenbar", "section", "dieresis",
    "copyright", "ordfeminine", "guillemotleft", "logicalnot", "hyphen", "registered", "macron", "degree",
    "plusminus", "twosuperior", "threesuperior", "acute", "mu", "paragraph", "periodcentered", "cedilla",
    "onesuperior", "ordmasculine", "guillemotright", "onequarter", "onehalf", "threequarters", "questiondown",
    "Agrave", "Aacute", "Acircumflex", "Atilde", "Adieresis", "Aring", "AE", "Ccedilla", "Egrave", "Eacute",
    "Ecircumflex", "Edieresis", "Igrave", "Iacute", "Icircumflex", "Idieresis", "Eth", "Ntilde", "Ograve", "Oacute",
    "Ocircumflex", "Otilde", "Odieresis", "multiply", "Oslash", "Ugrave", "Uacute", "Ucircumflex", "Udieresis",
    "Yacute", "Thorn", "germandbls", "agrave", "aacute", "acircumflex", "atilde", "adieresis", "aring", "ae",
    "ccedilla", "egrave", "eacute", "ecircumflex", "edieresis", "igrave", "iacute", "icircumflex", "idieresis", "eth",
    "ntilde", "ograve", "oacute", "ocircumflex", "otilde", "odieresis", "divide", "oslash", "ugrave", "uacute",
    "ucircumflex", "udieresis", "yacute", "thorn", "ydieresis"};

GlyphNames make_win_ansi() {
  GlyphNames names;
  // Codes 0..31 and 127 stay empty, as do kHigh's empty entries, so those codes name no glyph.
  for (int c = 32; c <= 126; ++c) names[static_cast<std::size_t>(c)] = kAscii[c - 32];
  for (int c = 128; c <= 255; ++c) names[static_cast<std::size_t>(c)] = kHigh[c - 128];
  return names;
}

}  // namespace

const GlyphNames& win_ansi_names() {
  // Built on the first call; every later call returns the same table.
  static const GlyphNames names = make_win_ansi();
  return names;
}

GlyphNames named_encoding(const std::string& name, const GlyphNames& builtin) {
  if (name == "/WinAnsiEncoding") return win_ansi_names();
  // Only the printable ASCII part is replaced; codes 0..31 and 127..255 keep `builtin`'s names.
  if (name == "/MacRomanEncoding") {
    GlyphNames names = builtin;
    for (int c = 32; c <= 126; ++c) names[static_cast<std::size_t>(c)] = win_ansi_names()[static_cast<std::size_t>(c)];
    return names;
  }
  // StandardEncoding, an unknown name or an empty one all fall back to `builtin`.
  return builtin;
}

}  // namespace veskor::backend::exporting

namespace veskor::backend::exporting {
namespace {

// Unicode of WinAnsiEncoding's codes 128..159.
constexpr char32_t kWinAnsiHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                       0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                       0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// A glyph name's code point, where it is one UTF-8 can hold.
void append_code_point(std::string& out, unsigned long c) {
  // Values past 0x10FFFF and surrogate halves append nothing.
  if (c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) util::append_utf8(out, static_cast<char32_t>(c));
}

const std::map<std::string, char32_t, std::less<>>& named_glyphs() {
  static const std::map<std::string, char32_t, std::less<>> names = [] {
    std::map<std::string, char32_t, std::less<>> out;
    const GlyphNames& win = win_ansi_names();
    // Walking down from 255 lets the lower code win where WinAnsi repeats a name: "space" sits at
    // 32 and 160 and "hyphen" at 45 and 173, and both end at their ASCII code points.
    for (int c = 255; c >= 32; --c) {
      const std::string& name = win[static_cast<std::size_t>(c)];
      if (name.empty()) continue;
      // Codes 128..159 differ from their Unicode values and are looked up in kWinAnsiHigh; every
      // other code from 32 up is its own code point.
      out[name] = c >= 128 && c < 160 ? kWinAnsiHigh[c - 128] : static_cast<char32_t>(c);
    }
    for (const auto& [name, c] : std::initializer_list<std::pair<const char*, char32_t>>{
             {"dotlessi", 0x131}, {"Lslash", 0x141}, {"lslash", 0x142}, {"fi", 0xFB01}, {"fl", 0xFB02},
             {"ff", 0xFB00}, {"ffi", 0xFB03}, {"ffl", 0xFB04}, {"minus", 0x2212}, {"nbspace", 0xA0},
             {"sfthyphen", 0xAD}, {"germandbls", 0xDF}, {"Idotaccent", 0x130}}) {
      // These entries overwrite any WinAnsi-derived value under the same name.
      out[name] = c;
    }
    return out;
  }();
  return names;
}

bool all_hex(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

}  // namespace

std::string glyph_name_text(std::string_view name) {
  // A dot at the very start is kept, so ".notdef" is looked up whole and finds nothing, while
  // "a.sc" becomes "a".
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  std::string out;
  if (name.find('_') != std::string_view::npos) {
    // Each run between underscores is read on its own and empty runs are skipped, so "f_i" and
    // "f__i" both give "fi"; the loop ends after the run that closes at the name's end.
    for (std::size_t start = 0; start <= name.size();) {
      const std::size_t end = std::min(name.find('_', start), name.size());
      if (end > start) out += glyph_name_text(name.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }
  // Known names are tried first, so a name in the table is never read as a hex form.
  if (const auto known = named_glyphs().find(name); known != named_glyphs().end()) {
    append_code_point(out, known->second);
  } else if (name.size() >= 7 && name.substr(0, 3) == "uni" && (name.size() - 3) % 4 == 0 && all_hex(name.substr(3))) {
    for (std::size_t i = 3; i + 4 <= name.size(); i += 4) {
      append_code_point(out, std::stoul(std::string(name.substr(i, 4)), nullptr, 16));
    }
  } else if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && all_hex(name.substr(1))) {
    append_code_point(out, std::stoul(std::string(name.substr(1)), nullptr, 16));
  }
  return out;
}

}  // namespace veskor::backend::exporting
