// Every shared PDF: read, a word of it replaced in each of its occurrences,
// exported and read again. Each page keeps its size and rotation, each
// picture comes through and is named by the check, and the word is gone
// from the re-read text. A page where the word stood is edited, not
// redrawn: its other words keep their places and fonts, and rendered, it
// shows what the source showed outside the word's boxes.

#include <glib.h>
#include <gtest/gtest.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/pdf/glyph_boxes.hpp"
#include "export/pdf/page_space.hpp"
#include "export/pdf/page_words.hpp"
#include "export/pdf/raw_parts.hpp"
#include "export/pdf/word_replacement.hpp"
#include "export/text_similarity.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"
#include "support/placeholder_look.hpp"
#include "support/pdf_fixtures.hpp"
#include "support/shared_documents.hpp"
#include "support/word_picks.hpp"

namespace veskor::backend::exporting {
namespace {

// A shared PDF with a word of it replaced everywhere.
struct ReplacedPdf {
  std::string name, bytes, word;
  ExportSource source;
  testing::ReplacedPlaces replaced;
  std::string text;
};

std::vector<ReplacedPdf> replaced_shared_pdfs() {
  std::vector<ReplacedPdf> out;
  for (const std::string& name : testing::shared_document_names("pdf")) {
    ReplacedPdf pdf;
    pdf.name = name;
    pdf.bytes = testing::file_bytes(testing::shared_documents_dir() / name);
    const auto read = extraction::extract(pdf.bytes, name, "");
    if (!read.ok()) continue;
    pdf.text = read.document().text;
    pdf.word = testing::some_word(pdf.text);
    if (pdf.word.empty()) continue;
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t at : testing::word_occurrences(pdf.text, pdf.word)) places.emplace_back(at, at + pdf.word.size());
    pdf.replaced = testing::replace_places(pdf.text, places, "[PERSON_1]");
    out.push_back(std::move(pdf));
  }
  for (ReplacedPdf& pdf : out) {
    pdf.source = ExportSource{pdf.bytes, pdf.name, "application/pdf", pdf.text, pdf.replaced.anonymized,
                              pdf.replaced.replacements};
  }
  return out;
}

// A page rendered at one pixel a point.
struct Rendered {
  int width = 0, height = 0;
  std::vector<unsigned char> argb;
};

Rendered render(poppler::document& doc, int index) {
  Rendered out;
  std::unique_ptr<poppler::page> page(doc.create_page(index));
  if (!page) return out;
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  const poppler::image image = renderer.render_page(page.get(), 72, 72);
  if (!image.is_valid() || image.format() != poppler::image::format_argb32) return out;
  out.width = image.width();
  out.height = image.height();
  for (int y = 0; y < out.height; ++y) {
    const char* row = image.const_data() + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row();
    out.argb.insert(out.argb.end(), row, row + 4 * out.width);
  }
  return out;
}

std::vector<std::string> pictures_of(const std::string& pdf) {
  RawParts parts;
  read_pdf_objects(pdf, parts);
  return parts.pictures;
}

// How a glyph is set: its size on the page (points) and its horizontal
// scaling (1 = 100 %).
struct GlyphSetting {
  double size = 0, width = 1;
};

// The setting of the glyph a character box (poppler's, in the shown page's
// space) falls on.
std::optional<GlyphSetting> setting_at(const PageGlyphs& glyphs, const PageWords& page, const CharBox& c) {
  const PdfPoint at = user_point(page, (c.left + c.right) / 2, (c.top + c.bottom) / 2);
  const double reach = 0.75 * std::max(c.right - c.left, c.bottom - c.top) + 0.5;
  const PageGlyph* best = nullptr;
  double nearest = reach;
  for (const PageGlyph& g : glyphs.glyphs) {
    const double d = std::hypot(g.centre.x - at.x, g.centre.y - at.y);
    if (d <= nearest && g.size != 0) {
      nearest = d;
      best = &g;
    }
  }
  if (!best) return std::nullopt;
  return GlyphSetting{std::fabs(best->size) * std::hypot(best->frame.c, best->frame.d), std::fabs(best->scale)};
}

using testing::PlaceholderLook;

bool same_line(const CharBox& a, const CharBox& b) {
  const double middle = (b.top + b.bottom) / 2;
  return middle > a.top && middle < a.bottom;
}

// The largest share of the value's size (at 75 % width) that the room on the
// value's line allows its placeholder: from the value's first character to
// the next word's first glyph, or unbounded (1) where none follows. The
// placeholder's natural length comes from its drawn one (from the bracket
// at byte `at` of the exported word) over its drawn share (`drawn`, width
// times size) of the value's setting. Text that runs other than left to
// right counts as unbounded.
double room_allows(const PageWord& word, std::size_t at, const std::string& placeholder, const ValuePlace& value,
                   const PageWords& source, double drawn) {
  const CharBox& first = value.chars.front();
  if (word.rotation != 0 || drawn <= 0) return 1;
  double value_end = first.right;
  for (const CharBox& c : value.chars) {
    if (same_line(first, c)) value_end = std::max(value_end, c.right);
  }
  double next = std::numeric_limits<double>::max();
  for (const PageWord& w : source.words) {
    for (const CharBox& c : w.chars) {
      if (same_line(first, c) && c.left >= value_end - 0.01) next = std::min(next, c.left);
    }
  }
  if (next == std::numeric_limits<double>::max()) return 1;
  double start = -1, end = -1;
  for (const CharBox& c : word.chars) {
    if (c.end <= at || c.end > at + placeholder.size()) continue;
    if (start < 0) start = c.left;
    end = std::max(end, c.right);
  }
  if (start < 0 || end <= start) return 1;
  const double natural = (end - start) / drawn;
  return std::min(1.0, (next - first.left) / (natural * 0.75));
}

constexpr double kMinWidth = 0.75;

// Whether the export names the page (from 0) as one whose layout it did not keep.
bool layout_named(const ExportedFile& file, std::size_t page) {
  const std::string part = "page " + std::to_string(page + 1) + " (layout not kept";
  return std::any_of(file.unresolved_surfaces.begin(), file.unresolved_surfaces.end(),
                     [&](const std::string& s) { return s.rfind(part, 0) == 0; });
}

// The placeholders on one page of the export against the values of the
// source's page they stand for.
void measure_placeholders(std::string_view name, std::string_view source, const std::string& exported,
                          int page_index, const std::vector<ValuePlace>& values, const PageWords& source_words,
                          const std::map<std::string, std::string>& originals, bool layout_named,
                          PlaceholderLook& look) {
  auto glyphs_of = [&](QPDF& q, std::string_view bytes, FontCache& fonts) {
    q.setSuppressWarnings(true);
    q.processMemoryFile("pdf", bytes.data(), bytes.size());
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
    return page_glyphs(pages.at(static_cast<std::size_t>(page_index)), fonts);
  };
  QPDF source_pdf, export_pdf;
  FontCache source_fonts(source.size()), export_fonts(exported.size());
  const PageGlyphs before = glyphs_of(source_pdf, source, source_fonts);
  const PageGlyphs after = glyphs_of(export_pdf, exported, export_fonts);
  const PdfPageReader reader(exported);
  const PageWords page = reader.page(static_cast<std::size_t>(page_index), true);
  // One placeholder, begun at byte `at` of an exported word, against the
  // nearest value it stands for.
  auto measure = [&](const PageWord& word, std::size_t at, const std::string& placeholder) {
    const auto bracket = std::find_if(word.chars.begin(), word.chars.end(), [&](const CharBox& c) { return c.end > at; });
    if (bracket == word.chars.end()) return;
    const std::optional<GlyphSetting> shown = setting_at(after, page, *bracket);
    const ValuePlace* value = nullptr;
    double nearest = 1e9;
    for (const ValuePlace& v : values) {
      if (v.chars.empty() || v.placeholder != placeholder) continue;
      const double d = std::hypot(v.chars.front().left - bracket->left, v.chars.front().top - bracket->top);
      if (d < nearest) {
        nearest = d;
        value = &v;
      }
    }
    if (!shown || !value) return;
    const std::optional<GlyphSetting> own = setting_at(before, source_words, value->chars.front());
    if (!own || own->size <= 0 || own->width <= 0) return;
    const double width = shown->width / own->width, size = shown->size / own->size;
    const double allowed = room_allows(word, at, placeholder, *value, source_words, width * size);
    ++look.measured;
    if (allowed >= 0.70 - 1e-6) {
      ++look.room_allows;
      look.room_allows_and_large += width >= 0.75 - 1e-6 && size >= 0.70 - 1e-6;
    }
    look.wide_and_large += width >= 0.75 - 1e-6 && size >= 0.70 - 1e-6;
    look.under_min_size += size < 0.40 - 1e-6;
    look.stretched += width > 1.0 + 1e-6;
    if (width < kMinWidth - 1e-6 && size < 0.40 + 1e-3) {
      // Condensed past the floor: only where the page is named so.
      ++(layout_named ? look.condensed_named : look.condensed_unnamed);
    } else {
      look.narrowest = std::min(look.narrowest, width);
    }
    look.smallest = std::min(look.smallest, size);
    if (width < 0.75 - 1e-6 || size < 0.70 - 1e-6) {
      char figures[64];
      std::snprintf(figures, sizeof figures, ": width %.2f, size %.2f (room %.2f)", width, size, allowed);
      const auto original = originals.find(placeholder);
      look.small.push_back(std::string(name) + " p." + std::to_string(page_index + 1) + " " + placeholder +
                           (original == originals.end() ? "" : " for \"" + original->second + "\"") + figures);
    }
  };
  std::set<std::string> placeholders;
  for (const ValuePlace& v : values) placeholders.insert(v.placeholder);
  for (const PageWord& word : page.words) {
    for (const std::string& placeholder : placeholders) {
      for (std::size_t at = word.text.find(placeholder); at != std::string::npos; at = word.text.find(placeholder, at + 1)) {
        measure(word, at, placeholder);
      }
    }
  }
}

}  // namespace
}  // namespace veskor::backend::exporting

namespace veskor::backend {

void testing::measure_export_placeholders(const exporting::ExportSource& source, const exporting::ExportedFile& file,
                                          PlaceholderLook& look) {
  using namespace exporting;
  const std::vector<SurfaceReplacement> surfaces = surfaces_of(source.replacements);
  std::map<std::string, std::string> originals;
  for (const Replacement& r : source.replacements) originals.emplace(r.placeholder, r.original);
  const PdfPageReader reader(source.original_bytes);
  for (std::size_t p = 0; p < reader.count(); ++p) {
    const PageWords page = reader.page(p, true);
    const std::vector<ValuePlace> values = value_places(page.words, surfaces);
    if (values.empty()) continue;
    measure_placeholders(source.filename, source.original_bytes, file.bytes, static_cast<int>(p), values, page,
                         originals, layout_named(file, p), look);
  }
}

}  // namespace veskor::backend

namespace veskor::backend::exporting {
namespace {

TEST(RealPdfFiles, ExportKeepsPagesAndPicturesWithoutTheReplacedWord) {
  const auto files = testing::shared_document_names("pdf");
  ASSERT_FALSE(files.empty()) << "shared documents missing under " << testing::shared_documents_dir();
  int exported = 0;
  int kept = 0;
  for (const std::string& name : files) {
    SCOPED_TRACE(name);
    const std::string bytes = testing::file_bytes(testing::shared_documents_dir() / name);
    const auto read = extraction::extract(bytes, name, "");
    if (!read.ok()) continue;  // refusals are checked by the documents' end-to-end test
    const std::string& text = read.document().text;
    const std::string word = testing::some_word(text);
    if (word.empty()) continue;
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t at : testing::word_occurrences(text, word)) places.emplace_back(at, at + word.size());
    const testing::ReplacedPlaces replaced = testing::replace_places(text, places, "[PERSON_1]");
    const ExportSource source{bytes, name, "application/pdf", text, replaced.anonymized, replaced.replacements};

    ExportedFile file;
    try {
      file = export_document(source, ExportFormat::Pdf);
    } catch (const ExportFailure& e) {
      ADD_FAILURE() << "export failed: " << e.what();
      continue;
    }
    ++exported;
    const bool pages_kept = testing::shown_pages(file.bytes) == testing::shown_pages(bytes);
    const std::vector<std::string> pictures = pictures_of(file.bytes);
    const bool pictures_kept = pictures.size() == pictures_of(bytes).size();
    EXPECT_TRUE(pages_kept);
    EXPECT_TRUE(pictures_kept) << pictures.size() << " of " << pictures_of(bytes).size();
    bool set_anew = false;
    for (const std::string& part : file.unresolved_surfaces) set_anew = set_anew || part.find("set anew") != std::string::npos;
    EXPECT_FALSE(set_anew) << word;
    if (pages_kept && pictures_kept && !set_anew) ++kept;

    const auto again = extraction::extract(file.bytes, name, "");
    ASSERT_TRUE(again.ok()) << again.error().detail;
    EXPECT_TRUE(testing::word_occurrences(again.document().text, word).empty()) << word;
    const ExportQuality quality = check_export(source, ExportFormat::Pdf, file);
    for (const std::string& picture : pictures) {
      EXPECT_NE(std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(), picture),
                quality.unresolved_surfaces.end())
          << picture << " passed unnamed";
    }
    // The text reads back as the anonymized text, where it read well to begin with.
    bool poor_source = false;
    for (const auto& warning : read.document().warnings) poor_source = poor_source || warning.code == "PDF_TEXT_QUALITY_LOW";
    if (!poor_source) {
      EXPECT_EQ(std::find(quality.unresolved_surfaces.begin(), quality.unresolved_surfaces.end(),
                          "pages: text differs from the anonymized text"),
                quality.unresolved_surfaces.end())
        << word << ": similarity " << text_similarity(again.document().text, replaced.anonymized);
    }
  }
  std::cout << "[ figures  ] PDFs exported with their pages, sizes and pictures: " << kept << " of " << exported << "\n";
  EXPECT_GT(exported, 0);
  EXPECT_EQ(kept, exported);
}

// The pages that held the word, measured: the source's other words found
// again at their boxes (within 1 pt) in their fonts, and the rendered pixels
// outside the word's boxes and the placeholders' (2 px around them left for
// anti-aliasing). Each placeholder against its value: never widened, at 75 %
// of its width or more, none under 40 % of the value's size.
TEST(RealPdfFiles, ChangedPagesKeepTheirWordsFontsAndPixels) {
  int words = 0, in_place = 0, pages = 0, same_pixels = 0;
  PlaceholderLook look;
  for (const ReplacedPdf& pdf : replaced_shared_pdfs()) {
    SCOPED_TRACE(pdf.name + ": " + pdf.word);
    ExportedFile file;
    try {
      file = export_document(pdf.source, ExportFormat::Pdf);
    } catch (const ExportFailure& e) {
      ADD_FAILURE() << "export failed: " << e.what();
      continue;
    }
    // The export replaces the word in every case it is set in.
    std::vector<SurfaceReplacement> surfaces = surfaces_of(pdf.replaced.replacements);
    for (gchar* form : {g_ascii_strdown(pdf.word.c_str(), -1), g_ascii_strup(pdf.word.c_str(), -1)}) {
      surfaces.push_back({form, "[PERSON_1]"});
      g_free(form);
    }
    std::string capitalised = surfaces.back().surface.substr(0, 1) + surfaces[1].surface.substr(1);
    surfaces.push_back({capitalised, "[PERSON_1]"});
    std::unique_ptr<poppler::document> before(
        poppler::document::load_from_raw_data(pdf.bytes.data(), static_cast<int>(pdf.bytes.size())));
    std::unique_ptr<poppler::document> after(
        poppler::document::load_from_raw_data(file.bytes.data(), static_cast<int>(file.bytes.size())));
    ASSERT_TRUE(before && after);
    const std::vector<PageWords> source_pages = pdf_page_words(pdf.bytes, [](const PageWords&) { return true; });
    ASSERT_EQ(before->pages(), after->pages());
    for (int p = 0; p < before->pages() && static_cast<std::size_t>(p) < source_pages.size(); ++p) {
      const std::vector<ValuePlace> values = value_places(source_pages[p].words, surfaces);
      if (values.empty()) continue;
      SCOPED_TRACE("page " + std::to_string(p + 1));
      ++pages;
      measure_placeholders(pdf.name, pdf.bytes, file.bytes, p, values, source_pages[p], {{"[PERSON_1]", pdf.word}},
                           layout_named(file, static_cast<std::size_t>(p)), look);
      // The word's characters and the placeholders, as boxes in pixels.
      std::vector<CharBox> masked;
      for (const ValuePlace& v : values) masked.insert(masked.end(), v.chars.begin(), v.chars.end());
      auto in_value = [&](double x0, double y0, double x1, double y1) {
        for (const CharBox& c : masked) {
          if (x0 < c.right && c.left < x1 && y0 < c.bottom && c.top < y1) return true;
        }
        return false;
      };

      std::unique_ptr<poppler::page> source_page(before->create_page(p));
      std::unique_ptr<poppler::page> export_page(after->create_page(p));
      const auto source_words = source_page->text_list(poppler::page::text_list_include_font);
      const auto export_words = export_page->text_list(poppler::page::text_list_include_font);
      for (const poppler::text_box& e : export_words) {
        const poppler::byte_array utf8 = e.text().to_utf8();
        if (std::string(utf8.begin(), utf8.end()).find("[PERSON_1]") == std::string::npos) continue;
        const poppler::rectf q = e.bbox();
        masked.push_back({0, q.left(), q.top(), q.right(), q.bottom()});
      }
      int page_words = 0, page_in_place = 0;
      for (const poppler::text_box& w : source_words) {
        const poppler::rectf r = w.bbox();
        if (in_value(r.left(), r.top(), r.right(), r.bottom())) continue;
        ++page_words;
        for (const poppler::text_box& e : export_words) {
          const poppler::rectf q = e.bbox();
          if (e.text() == w.text() && e.get_font_name() == w.get_font_name() && std::abs(q.left() - r.left()) <= 1 &&
              std::abs(q.top() - r.top()) <= 1 && std::abs(q.right() - r.right()) <= 1 &&
              std::abs(q.bottom() - r.bottom()) <= 1) {
            ++page_in_place;
            break;
          }
        }
      }
      words += page_words;
      in_place += page_in_place;
      EXPECT_GE(page_in_place, page_words * 99 / 100) << page_in_place << " of " << page_words << " words in place";

      const Rendered a = render(*before, p), b = render(*after, p);
      ASSERT_TRUE(a.width == b.width && a.height == b.height && a.width > 0);
      long outside = 0, differing = 0;
      for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
          if (in_value(x - 2.0, y - 2.0, x + 3.0, y + 3.0)) continue;
          ++outside;
          const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 4;
          int most = 0;
          for (int k = 0; k < 4; ++k) most = std::max(most, std::abs(int(a.argb[at + k]) - int(b.argb[at + k])));
          differing += most > 48;
        }
      }
      // A pixel in a thousand may differ where anti-aliasing meets a box edge.
      const bool same = differing * 1000 <= outside;
      EXPECT_TRUE(same) << differing << " of " << outside << " pixels outside the word differ";
      same_pixels += same;
    }
  }
  std::cout << "[ figures  ] changed pages' other words in place, in their fonts: " << in_place << " of " << words
            << "; pages rendering as before outside the word: " << same_pixels << " of " << pages << "\n";
  std::cout << "[ figures  ] placeholders at >= 75 % width and >= 70 % of the value's size: " << look.wide_and_large
            << " of " << look.measured << "; under 40 % of its size: " << look.under_min_size
            << "; widened: " << look.stretched << "; narrowest " << look.narrowest << ", smallest " << look.smallest
            << "; condensed past the floor on pages named so: " << look.condensed_named << "\n";
  EXPECT_GT(pages, 0);
  // Never widened, never condensed under 75 % nor set under 40 % of the
  // value's size. (The words replaced here are any of four letters or more
  // amid running text, with no free room after them: a placeholder twice
  // their length comes out smaller than 70 % of their size on about half.)
  EXPECT_GT(look.measured, 0);
  EXPECT_GE(look.narrowest, 0.75 - 1e-6);
  EXPECT_EQ(look.condensed_unnamed, 0);
  EXPECT_EQ(look.under_min_size, 0);
  EXPECT_EQ(look.stretched, 0);
}

}  // namespace
}  // namespace veskor::backend::exporting
