#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The words of a PDF's pages where poppler places them, for drawing them
// again at their places.
namespace veskor::backend::exporting {

// One character of a word: where its text ends in the word's text (bytes)
// and its box, in the same space as the word's.
struct CharBox {
  std::size_t end = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};

// One word in the page's display space: points from the top left corner of
// the crop box as the page is shown (its /Rotate applied), y downwards.
struct PageWord {
  std::string text;  // UTF-8, Latin ligatures spelt out
  double left = 0, top = 0, right = 0, bottom = 0;
  int rotation = 0;  // the direction the text runs, in quarter turns clockwise
  bool space_after = false;
  std::vector<CharBox> chars;  // in reading order
};

// A page as it is shown: the crop box in default user space, the quarter
// turns it is shown rotated by, and its words in reading order.
struct PageWords {
  double crop_left = 0, crop_bottom = 0, crop_width = 0, crop_height = 0;
  int quarter_turns = 0;  // 0..3
  std::vector<PageWord> words;

  // The size of the page as shown.
  double display_width() const { return quarter_turns % 2 ? crop_height : crop_width; }
  double display_height() const { return quarter_turns % 2 ? crop_width : crop_height; }
};

// Valid UTF-8 text with its Latin ligatures (U+FB00-U+FB06) spelt out, as
// a value is written and as the words below read; every other character
// (superscripts, symbols) as it stands. `ends`, when given, takes where each
// character of the text ends in the answer.
std::string ligatures_spelt_out(std::string_view utf8, std::vector<std::size_t>* ends = nullptr);

// A PDF opened to read its pages' words one page at a time: what a page's
// text and character boxes take is held only as long as the caller keeps
// that page. No pages when poppler cannot read it or it is locked.
class PdfPageReader {
 public:
  explicit PdfPageReader(std::string_view pdf);
  ~PdfPageReader();
  PdfPageReader(const PdfPageReader&) = delete;
  PdfPageReader& operator=(const PdfPageReader&) = delete;

  std::size_t count() const { return count_; }
  // The page's size, turn and words; each word's character boxes with
  // `keep_chars`. An empty page where poppler cannot make one.
  PageWords page(std::size_t index, bool keep_chars) const;
  // The page's text as the document's extraction reads it, which may differ
  // from its words: text drawn over itself, or glyphs placed on one another,
  // reads in full there. Empty where poppler cannot make the page.
  std::string text(std::size_t index) const;

 private:
  struct Document;
  std::unique_ptr<Document> document_;
  std::size_t count_ = 0;
};

// Every page of the PDF; nothing when poppler cannot read it or it is locked.
// Its words' character boxes are kept on the pages `keep_chars` answers true
// for (none without it).
std::vector<PageWords> pdf_page_words(std::string_view pdf,
                                      const std::function<bool(const PageWords&)>& keep_chars = nullptr);

}  // namespace veskor::backend::exporting
