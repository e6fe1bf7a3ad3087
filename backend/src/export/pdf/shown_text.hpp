#pragma once

#include <qpdf/QPDF.hh>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_token_readers.hpp"

// The text a content stream shows, read through the fonts that show it: a
// string's bytes are character codes, which a composite font (Identity-H,
// an embedded CMap) cuts into two-byte codes and any font may re-code
// (/Differences naming other glyphs, a ToUnicode CMap). A check that reads
// the strings' bytes alone never sees a name written so; this reads every
// string, drawn on the page or off it, as each of those says it reads.
namespace veskor::backend::exporting {

class ShownText {
 public:
  // Fonts' ToUnicode and encoding CMaps decode within `budget`.
  ShownText(QPDF& pdf, DecodeBudget& budget);
  ~ShownText();

  // The text of the content's text-showing operators (Tj, TJ, ', "), a
  // line per text object, each string decoded through the font its Tf
  // selects: from `resources` (/Font), or, where they hold no such font,
  // from every font of the file under that resource name. Each font reads
  // a string through its ToUnicode CMap and, where its encoding names the
  // glyphs, through their names; each reading is given. Runs of shows of a
  // glyph or two (text set glyph by glyph, at an angle, a show per letter)
  // are given again read on as one, across text objects, as a reader that
  // orders glyphs by where they stand reads them: the shows run together,
  // and with a space where the text moves back or off its line or a TJ
  // leaves a word's gap. Throws
  // DecodeLimitExceeded when a font's CMaps decode past the budget.
  std::string of(std::string_view content, QPDFObjectHandle resources);

  // The same read from the content's tokens fed one by one, beside other
  // readers of it (read_content_tokens).
  class Reader : public ContentTokenReader {
   public:
    // What was read; where a token stopped the reading, what was read up
    // to it. Throws DecodeLimitExceeded where that stopped it.
    virtual std::string text() = 0;
  };
  std::unique_ptr<Reader> reader(QPDFObjectHandle resources);

  class Font;

 private:
  const Font* font(QPDFObjectHandle dictionary);
  std::vector<const Font*> fonts_named(const std::string& name, QPDFObjectHandle resources);

  QPDF& pdf_;
  DecodeBudget& budget_;
  std::map<QPDFObjGen, std::unique_ptr<Font>> fonts_;
  std::map<const void*, std::pair<QPDFObjectHandle, std::unique_ptr<Font>>> direct_fonts_;  // inline fonts, held while cached
  bool by_name_read_ = false;
  std::map<std::string, std::vector<QPDFObjectHandle>> by_name_;  // resource name -> fonts
};

}  // namespace veskor::backend::exporting
