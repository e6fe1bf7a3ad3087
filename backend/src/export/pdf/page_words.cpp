/*
 * Reads a PDF's pages through poppler as PageWords: the crop box, the quarter turns the page is
 * shown at, and each word's text and box, with per-character boxes when asked. PdfPageReader loads
 * the document once in its constructor and makes a poppler page only inside page() or text(), so
 * only the page the caller holds stays in memory. Word text goes through ligatures_spelt_out,
 * which also records where each character ends, so the c-th character box lines up with its bytes
 * in the spelt-out text. pdf_page_words reads every page and drops character boxes from the pages
 * the caller's predicate rejects.
 */
#include "export/pdf/page_words.hpp"

#include <glib.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <memory>

#include "extraction/pdf_text.hpp"

namespace veskor::backend::exporting {
namespace {

// The word with its Latin ligatures spelt out; `ends` takes where each of
// the word's characters ends in the answer.
std::string spelt_out(const poppler::ustring& text, std::vector<std::size_t>& ends) {
  const poppler::byte_array utf8 = text.to_utf8();
  const std::string word(utf8.begin(), utf8.end());
  // Invalid UTF-8 comes back as it stands with `ends` left empty, so such a word keeps no
  // character boxes.
  if (!g_utf8_validate(word.data(), static_cast<gssize>(word.size()), nullptr)) return word;
  return ligatures_spelt_out(word, &ends);
}

// Gives the 0..3 turn count that PageWords stores and shown_to_user switches on; any other
// orientation counts as upright.
int quarter_turns_of(poppler::page::orientation_enum orientation) {
  switch (orientation) {
    case poppler::page::landscape: return 1;
    case poppler::page::upside_down: return 2;
    case poppler::page::seascape: return 3;
    default: return 0;
  }
}

}  // namespace

std::string ligatures_spelt_out(std::string_view utf8, std::vector<std::size_t>* ends) {
  std::string out;
  out.reserve(utf8.size());
  const char* end = utf8.data() + utf8.size();
  for (const char* p = utf8.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // U+FB00 to U+FB06 are the Latin ligatures; NFKC spells each out, so U+FB01 (three bytes)
    // becomes "fi" (two bytes).
    if (c >= 0xFB00 && c <= 0xFB06) {
      char buffer[8];
      const std::size_t length = static_cast<std::size_t>(g_unichar_to_utf8(c, buffer));
      gchar* folded = g_utf8_normalize(buffer, static_cast<gssize>(length), G_NORMALIZE_NFKC);
      // Where normalisation gives nothing back, the ligature's own bytes are kept, so no character
      // is lost.
      out += folded ? folded : std::string(buffer, length);
      g_free(folded);
    } else {
      out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
    // One end per input character, pushed after its output: "ﬁn" gives "fin" with ends {2, 3}, the
    // ligature's box covering both bytes of "fi".
    if (ends) ends->push_back(out.size());
  }
  return out;
}

struct PdfPageReader::Document {
  std::unique_ptr<poppler::document> pdf;
};

PdfPageReader::PdfPageReader(std::string_view pdf) : document_(std::make_unique<Document>()) {
  // poppler takes the length as an int, so an empty or larger input is left unloaded with count_
  // at 0.
  if (pdf.empty() || pdf.size() > static_cast<std::size_t>(INT_MAX)) return;
  document_->pdf.reset(poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
  // A locked document is dropped so that count_ stays 0 and page() and text() return empty for
  // every index.
  if (!document_->pdf || document_->pdf->is_locked()) {
    document_->pdf.reset();
    return;
  }
  const int pages = document_->pdf->pages();
  count_ = pages > 0 ? static_cast<std::size_t>(pages) : 0;
}

PdfPageReader::~PdfPageReader() = default;

PageWords PdfPageReader::page(std::size_t index, bool keep_chars) const {
  PageWords page;
  // This check also guards the dereference below, since document_->pdf is null whenever count_ is
  // 0.
  if (index >= count_) return page;
  std::unique_ptr<poppler::page> source(document_->pdf->create_page(static_cast<int>(index)));
  if (!source) return page;
  const poppler::rectf crop = source->page_rect(poppler::crop_box);
  page.crop_left = crop.x();
  page.crop_bottom = crop.y();
  page.crop_width = crop.width();
  page.crop_height = crop.height();
  page.quarter_turns = quarter_turns_of(source->orientation());
  for (const poppler::text_box& box : source->text_list()) {
    PageWord word;
    std::vector<std::size_t> ends;
    word.text = spelt_out(box.text(), ends);
    if (word.text.empty()) continue;
    if (keep_chars) {
      word.chars.reserve(ends.size());
      for (std::size_t c = 0; c < ends.size(); ++c) {
        const poppler::rectf r = box.char_bbox(c);
        word.chars.push_back({ends[c], r.left(), r.top(), r.right(), r.bottom()});
      }
    }
    const poppler::rectf r = box.bbox();
    word.left = r.left();
    word.top = r.top();
    word.right = r.right();
    word.bottom = r.bottom();
    // Folds any rotation poppler reports into 0..3, so -1 becomes 3.
    word.rotation = ((box.rotation() % 4) + 4) % 4;
    word.space_after = box.has_space_after();
    page.words.push_back(std::move(word));
  }
  return page;
}

std::string PdfPageReader::text(std::size_t index) const {
  if (index >= count_) return {};
  std::unique_ptr<poppler::page> source(document_->pdf->create_page(static_cast<int>(index)));
  return source ? extraction::pdf_page_text(*source) : std::string();
}

std::vector<PageWords> pdf_page_words(std::string_view pdf, const std::function<bool(const PageWords&)>& keep_chars) {
  std::vector<PageWords> pages;
  const PdfPageReader reader(pdf);
  pages.reserve(reader.count());
  for (std::size_t i = 0; i < reader.count(); ++i) {
    // Character boxes are read whenever a predicate is given, because the predicate judges the
    // finished page; they are dropped afterwards if it answers false.
    PageWords page = reader.page(i, static_cast<bool>(keep_chars));
    if (keep_chars && !keep_chars(page)) {
      // Swapping with an empty vector releases the capacity too, which clear() would keep.
      for (PageWord& word : page.words) std::vector<CharBox>().swap(word.chars);
    }
    pages.push_back(std::move(page));
  }
  return pages;
}

}  // namespace veskor::backend::exporting
