#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "extraction/extract.hpp"

namespace veskor::backend::extraction {
namespace {

cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A PDF with one page per entry; an empty entry makes a page without text.
std::string make_pdf(const std::vector<std::string>& pages) {
  std::string pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to_string, &pdf, 595, 842);
  cairo_t* cr = cairo_create(surface);
  for (const std::string& text : pages) {
    if (!text.empty()) {
      cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, 14);
      cairo_move_to(cr, 72, 100);
      cairo_show_text(cr, text.c_str());
    } else {
      cairo_rectangle(cr, 72, 72, 200, 100);  // a drawing, as a scanned page would have
      cairo_fill(cr);
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return pdf;
}

// A page where `draw` places text with cairo.
template <typename Draw>
std::string drawn_pdf(Draw draw) {
  std::string pdf;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_to_string, &pdf, 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
  draw(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return pdf;
}

// Encrypts a PDF with qpdf; empty when qpdf is not installed.
std::string encrypt_with_qpdf(const std::string& pdf, const std::string& user_password) {
  if (std::system("command -v qpdf >/dev/null 2>&1") != 0) return {};
  const auto dir = std::filesystem::temp_directory_path() / ("extraction-pdf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto in = dir / "in.pdf";
  const auto out = dir / "out.pdf";
  std::ofstream(in, std::ios::binary) << pdf;
  const std::string command = "qpdf --encrypt '" + user_password + "' owner-secret 256 -- '" + in.string() +
                              "' '" + out.string() + "'";
  std::string encrypted;
  if (std::system(command.c_str()) == 0) {
    std::ifstream file(out, std::ios::binary);
    std::stringstream buffer;
    buffer << file.rdbuf();
    encrypted = buffer.str();
  }
  std::filesystem::remove_all(dir);
  return encrypted;
}

TEST(ExtractionPdf, TextOfEachPageWithThePageCount) {
  const ExtractionResult result = extract(make_pdf({"Sehr geehrte Frau Müller", "Seite zwei"}), "brief.pdf", "application/pdf");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  const ExtractedDocument& doc = result.document();
  EXPECT_EQ(doc.text, "Sehr geehrte Frau Müller\n\nSeite zwei");
  EXPECT_EQ(doc.page_count, 2);
  EXPECT_EQ(doc.mime_type, "application/pdf");
  EXPECT_EQ(doc.extraction_method, "pdf_text");
  EXPECT_TRUE(doc.warnings.empty());
}

// Text drawn over itself (a watermark or bold made by overprinting) reads
// once; letters set apart with spaces read as their word.
TEST(ExtractionPdf, OverprintedTextReadsOnceAndSpacedLettersAsAWord) {
  const std::string pdf = drawn_pdf([](cairo_t* cr) {
    for (int i = 0; i < 4; ++i) {
      cairo_move_to(cr, 72, 100);
      cairo_show_text(cr, "VERTRAULICH");
    }
    cairo_move_to(cr, 72, 140);
    cairo_show_text(cr, "A N E X O 3 zum Vertrag");
  });
  const ExtractionResult result = extract(pdf, "a.pdf", "");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  EXPECT_EQ(result.document().text, "VERTRAULICH\nANEXO 3 zum Vertrag");
  EXPECT_TRUE(result.document().warnings.empty());
}

// In a script without capitals a letter standing alone can be a word ("و",
// "and"): such letters keep their spaces.
TEST(ExtractionPdf, LettersOfAScriptWithoutCapitalsStayApart) {
  const std::string pdf = drawn_pdf([](cairo_t* cr) {
    cairo_move_to(cr, 72, 100);
    cairo_show_text(cr, "\u0648 \u0628 \u062A \u062B \u062C");
  });
  const ExtractionResult result = extract(pdf, "a.pdf", "");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  const std::string& text = result.document().text;
  for (const char* letter : {"\u0648", "\u0628", "\u062A", "\u062B", "\u062C"}) {
    EXPECT_NE(text.find(letter), std::string::npos) << text;
  }
  // No two of the letters run together.
  EXPECT_EQ(text.find("\u0628\u062A"), std::string::npos) << text;
  EXPECT_EQ(text.find("\u062A\u0628"), std::string::npos) << text;
  EXPECT_EQ(text.find("\u062B\u062C"), std::string::npos) << text;
  EXPECT_EQ(text.find("\u062C\u062B"), std::string::npos) << text;
}

// A page whose text comes out a character or two per line is no clean text:
// the reader says so with a warning of its own.
TEST(ExtractionPdf, TextOfACharacterPerLineIsReportedAsPoor) {
  const std::string pdf = drawn_pdf([](cairo_t* cr) {
    // One below the other, as a column of vertical writing comes out.
    const char* letters[] = {"M", "a", "x", "M", "u", "s", "t", "e", "r", "m", "a", "n", "n", "!"};
    int y = 80;
    for (const char* letter : letters) {
      cairo_move_to(cr, 72, y);
      cairo_show_text(cr, letter);
      y += 40;
    }
  });
  const ExtractionResult result = extract(pdf, "a.pdf", "");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  ASSERT_EQ(result.document().warnings.size(), 1u) << result.document().text;
  EXPECT_EQ(result.document().warnings[0].code, "PDF_TEXT_QUALITY_LOW");
}

TEST(ExtractionPdf, PagesWithoutTextAreReported) {
  const ExtractionResult partly = extract(make_pdf({"Text", "", ""}), "a.pdf", "");
  ASSERT_TRUE(partly.ok());
  ASSERT_EQ(partly.document().warnings.size(), 1u);
  const ExtractionWarning& warning = partly.document().warnings[0];
  EXPECT_EQ(warning.code, "SCANNED_PAGES");
  EXPECT_EQ(warning.params.at("count"), "2");
  EXPECT_EQ(warning.params.at("total"), "3");

  const ExtractionResult none = extract(make_pdf({"", ""}), "a.pdf", "");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().code, kScannedDocument);
}

TEST(ExtractionPdf, MorePagesThanAllowedNameBothNumbers) {
  ExtractionLimits limits;
  limits.max_pdf_pages = 2;
  const ExtractionResult result = extract(make_pdf({"a", "b", "c"}), "a.pdf", "", limits);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, kDocumentTooLarge);
  EXPECT_EQ(result.error().context.at("page_count"), "3");
  EXPECT_EQ(result.error().context.at("max_pages"), "2");
}

TEST(ExtractionPdf, PasswordProtection) {
  const std::string plain = make_pdf({"Vertraulich"});
  const std::string locked = encrypt_with_qpdf(plain, "user-secret");
  if (locked.empty()) GTEST_SKIP() << "qpdf is not installed; no encrypted PDF can be made";
  const ExtractionResult refused = extract(locked, "a.pdf", "");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, kPasswordProtected);

  // Encrypted only against changes: anyone may open it, so its text is read.
  const ExtractionResult opened = extract(encrypt_with_qpdf(plain, ""), "a.pdf", "");
  ASSERT_TRUE(opened.ok()) << opened.error().detail;
  EXPECT_EQ(opened.document().text, "Vertraulich");
}

TEST(ExtractionPdf, DamagedFilesAnswerAnErrorCode) {
  const std::string pdf = make_pdf({"Hallo Welt"});
  std::vector<std::pair<std::string, std::string>> cases = {
      {"not a PDF", "Hallo Welt, kein PDF"},
      {"header only", "%PDF-1.7\n"},
      {"garbage after the header", "%PDF-1.4\n" + std::string(300, '\x9c') + "%%EOF"},
  };
  // Past the page's content the library rebuilds the rest and reads the text.
  for (std::size_t cut = 0; cut < pdf.size() * 3 / 4; cut += 97) {
    cases.emplace_back("truncated at " + std::to_string(cut), pdf.substr(0, cut));
  }
  for (const auto& [label, bytes] : cases) {
    const ExtractionResult result = extract(bytes, "a.pdf", "");
    ASSERT_FALSE(result.ok()) << label;
    EXPECT_EQ(result.error().code, kExtractionFailed) << label;
  }
}

}  // namespace
}  // namespace veskor::backend::extraction
