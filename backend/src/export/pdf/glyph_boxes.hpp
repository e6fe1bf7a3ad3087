#pragma once

#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <string>
#include <vector>

#include "export/pdf/font_metrics.hpp"
#include "export/pdf/pdf_matrix.hpp"

// Every glyph a page shows, placed in the page's default user space: in its
// content streams, the form XObjects they draw and its annotations'
// appearances.
namespace veskor::backend::exporting {

// One glyph: which stream shows it (the page object's id for the page's own
// content, else the form's), at which operator and as which of its glyphs.
struct PageGlyph {
  QPDFObjGen stream;
  std::size_t op = 0, index = 0;
  PdfMatrix text_matrix;  // Tm where it starts, in its stream's text space
  PdfMatrix frame;        // its text space onto the page (Tm x CTM)
  PdfPoint centre;        // the middle of its box on the page
  double extent = 0, size = 0, scale = 1;
  int render = 0;
  bool vertical = false;
  bool space = false;  // a word space (code 32 of a one-byte font): draws nothing
  const FontMetrics* font = nullptr;
  std::size_t font_token = 0;  // the Tf operand that set its font, in PageGlyphs::font_tokens
};

struct PageGlyphs {
  std::vector<PageGlyph> glyphs;
  std::vector<std::string> font_tokens;
  bool placeable = true;  // every glyph placed and every stream read, not too many to hold
};

// The most glyphs a page may show to be edited glyph by glyph.
inline constexpr std::size_t kMaxPageGlyphs = 500000;

// The matrix that places an annotation's appearance (its /BBox through its
// /Matrix) onto the annotation's /Rect.
PdfMatrix appearance_matrix(QPDFObjectHandle appearance, QPDFObjectHandle rect);

// The appearance stream an annotation shows (its /N appearance in its /AS
// state); null when none or hidden.
QPDFObjectHandle shown_appearance(QPDFObjectHandle annotation);

PageGlyphs page_glyphs(QPDFPageObjectHelper& page, FontCache& fonts);

// How deep forms may nest before a page is given up on.
inline constexpr int kMaxFormDepth = 12;

}  // namespace veskor::backend::exporting
