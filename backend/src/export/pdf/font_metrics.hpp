#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/pdf/cmap_codes.hpp"
#include "export/pdf/font_encoding.hpp"

// A PDF font's metrics as far as placing its glyphs needs them: how a shown
// string is cut into codes and how far each glyph advances (/Widths and
// /FirstChar, a composite font's /W and /DW, a Type 3 font's /FontMatrix,
// the standard fonts' metric files), and its ascent and descent.
namespace veskor::backend::exporting {

// One glyph of a shown string.
struct ShownGlyph {
  std::size_t offset = 0;  // bytes into the string
  std::size_t length = 1;
  std::uint32_t code = 0;
  double width = 0;        // the advance in ems (text space units at size 1)
  bool word_space = false; // a one-byte code 32: word spacing applies
};

class FontMetrics {
 public:
  // Nothing when the font's glyphs cannot be placed (no widths, a CMap this
  // reader does not know).
  static std::optional<FontMetrics> of(QPDFObjectHandle font);

  std::vector<ShownGlyph> glyphs(std::string_view bytes) const;
  bool vertical() const { return vertical_; }
  // Vertical writing: how far a glyph moves the text down, in ems (/DW2).
  double vertical_advance() const { return vertical_advance_; }
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  const std::string& base_font() const { return base_font_; }
  int descriptor_flags() const { return flags_; }

  // The text in this font's own codes with its advance in ems, when the font
  // is a simple font that holds each character (a usable encoding, widths,
  // a whole font rather than a subset); ASCII only.
  struct Encoded {
    std::string bytes;
    double width = 0;
  };
  std::optional<Encoded> encode(std::string_view ascii) const;

 private:
  bool composite_ = false;
  bool vertical_ = false;
  bool holds_ascii_ = false;  // a whole simple font whose encoding names ASCII's glyphs
  CMapCodes cmap_ = CMapCodes::identity();
  std::map<std::uint32_t, double> widths_;  // code (simple) or CID (composite) -> ems
  double default_width_ = 0;
  double vertical_advance_ = 1.0;
  double ascent_ = 0.95, descent_ = -0.35;
  std::string base_font_;
  int flags_ = 0;
  GlyphNames names_;  // simple fonts: code -> glyph name, where known
};

// The fonts of a page's resources measured once per font object.
class FontCache {
 public:
  // nullptr when the font cannot be placed.
  const FontMetrics* get(QPDFObjectHandle font);

 private:
  std::map<QPDFObjGen, std::unique_ptr<FontMetrics>> indirect_;
  std::vector<std::unique_ptr<FontMetrics>> direct_;
};

}  // namespace veskor::backend::exporting
