#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/cmap_codes.hpp"
#include "export/pdf/code_ranges.hpp"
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

// The work measuring one document's fonts may take, in proportion to its
// size: each item of a /W, /Widths or /Differences array read and each
// width range taken apart count one, past kFontWorkPerByte a byte of the
// file (and kFontWorkFloor) the fonts not yet measured cannot be placed;
// embedded CMaps decode within one budget of their own. Fonts that share
// their arrays (a thousand fonts naming one /W) would otherwise multiply it.
inline constexpr std::size_t kFontWorkPerByte = 4;
inline constexpr std::size_t kFontWorkFloor = 1 << 16;

class FontWork {
 public:
  explicit FontWork(std::size_t file_size);
  // Takes `units`; false once the work is past its cap (and from then on).
  bool spend(std::size_t units);
  bool exhausted() const { return spent_ > cap_; }
  DecodeBudget& cmaps() { return cmaps_; }

 private:
  std::size_t cap_;
  std::size_t spent_ = 0;
  DecodeBudget cmaps_;
};

class FontMetrics {
 public:
  // Nothing when the font's glyphs cannot be placed (no widths, a CMap this
  // reader does not know) or measuring it would pass what `work` has left.
  static std::optional<FontMetrics> of(QPDFObjectHandle font, FontWork& work);

  std::vector<ShownGlyph> glyphs(std::string_view bytes) const;
  bool vertical() const { return vertical_; }
  // Vertical writing: how far a glyph moves the text down, in ems (/DW2).
  double vertical_advance() const { return vertical_advance_; }
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }
  const std::string& base_font() const { return base_font_; }
  // How many ranges of codes its widths are kept in.
  std::size_t width_ranges() const { return widths_.size(); }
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
  CodeRanges<double> widths_;  // code (simple) or CID (composite) -> ems
  double default_width_ = 0;
  double vertical_advance_ = 1.0;
  double ascent_ = 0.95, descent_ = -0.35;
  std::string base_font_;
  int flags_ = 0;
  GlyphNames names_;  // simple fonts: code -> glyph name, where known
};

// The fonts of a document measured once per font object: an indirect font
// by its object number, a font written inline by the dictionary itself
// (a page setting the same inline font a thousand times measures it once).
// One cache serves every page of an export, within one FontWork.
class FontCache {
 public:
  explicit FontCache(std::size_t file_size) : work_(file_size) {}

  // nullptr when the font cannot be placed.
  const FontMetrics* get(QPDFObjectHandle font);
  // How many fonts it has measured, and whether the work ran out.
  std::size_t measured() const { return indirect_.size() + direct_.size(); }
  bool work_exhausted() const { return work_.exhausted(); }

 private:
  FontWork work_;
  std::map<QPDFObjGen, std::unique_ptr<FontMetrics>> indirect_;
  // Inline fonts by the dictionary's identity; the handle kept alongside
  // holds the dictionary, so its address names no other while cached.
  std::map<const void*, std::pair<QPDFObjectHandle, std::unique_ptr<FontMetrics>>> direct_;
};

}  // namespace veskor::backend::exporting
