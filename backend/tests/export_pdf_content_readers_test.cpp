// The check's readers of a content stream (its strings, what lies beside
// them, what its fonts show) fed from one pass over its tokens give what
// each gives reading the content on its own: on every drawing of the shared
// PDFs, and on damaged content, where a reading stops part-way.
#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/content_token_readers.hpp"
#include "export/pdf/content_tokens.hpp"
#include "export/pdf/shown_text.hpp"
#include "export/pdf/stream_kinds.hpp"
#include "support/hand_pdf.hpp"
#include "support/shared_documents.hpp"

namespace veskor::backend::exporting {
namespace {

// The three readings of one content stream; a reading that threw is
// nothing (what is beside the strings), or nothing where the decode budget
// ran out (what the fonts show).
struct Readings {
  std::string strings;
  int inline_pictures = 0;
  std::optional<std::string> beside;
  std::optional<std::string> shown;

  bool operator==(const Readings& other) const {
    return strings == other.strings && inline_pictures == other.inline_pictures && beside == other.beside &&
           shown == other.shown;
  }
};

std::ostream& operator<<(std::ostream& out, const Readings& r) {
  return out << "strings [" << r.strings << "] inline pictures " << r.inline_pictures << " beside ["
             << r.beside.value_or("<threw>") << "] shown [" << r.shown.value_or("<budget spent>") << "]";
}

// What lies beside the strings read as the rewriter of tokens counts the
// depth of dictionaries, a pass of its own.
std::string beside_strings_by_rewriter(std::string_view data) {
  std::string out;
  (void)rewritten_content_tokens(data, [&](const QPDFTokenizer::Token& token, int depth) -> std::optional<std::string> {
    if (token.getType() == QPDFTokenizer::tt_name && depth == 0) out += content_name(token) + '\n';
    if (token.getType() == QPDFTokenizer::tt_string && depth > 0) out += token.getValue() + '\n';
    if (token.getType() == QPDFTokenizer::tt_comment) out += token.getValue().substr(1) + '\n';
    if (token.getType() == QPDFTokenizer::tt_word && !is_content_operator(token.getValue())) out += token.getValue() + '\n';
    return std::nullopt;
  });
  return out;
}

// Each reader on a pass of its own.
Readings apart(std::string_view data, ShownText& shown, QPDFObjectHandle resources) {
  Readings out;
  const ContentStrings strings = content_strings(data);
  out.strings = strings.text;
  out.inline_pictures = strings.inline_pictures;
  try {
    out.beside = beside_strings_by_rewriter(data);
  } catch (const std::exception&) {
  }
  try {
    out.shown = shown.of(data, resources);
  } catch (const DecodeLimitExceeded&) {
  }
  return out;
}

// The three fed from one pass.
Readings together(std::string_view data, ShownText& shown, QPDFObjectHandle resources) {
  ContentStringReader strings;
  TextBesideStringsReader beside;
  const std::unique_ptr<ShownText::Reader> shows = shown.reader(resources);
  read_content_tokens(data, {&strings, &beside, shows.get()});
  Readings out;
  const ContentStrings read = strings.take();
  out.strings = read.text;
  out.inline_pictures = read.inline_pictures;
  try {
    out.beside = beside.take();
  } catch (const std::exception&) {
  }
  try {
    out.shown = shows->text();
  } catch (const DecodeLimitExceeded&) {
  }
  return out;
}

TEST(PdfContentReaders, OnePassReadsEveryDrawingOfTheSharedPdfsAsPassesOfTheirOwn) {
  const std::vector<std::filesystem::path> files = testing::shared_documents("pdf");
  if (files.empty()) GTEST_SKIP() << "no shared PDFs beside the checkout";
  std::size_t drawings = 0;
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = testing::read_bytes(path);
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    try {
      pdf.processMemoryFile("shared", bytes.data(), bytes.size());
    } catch (const std::exception&) {
      continue;
    }
    // Each way of reading keeps its own fonts and budget, spent alike.
    DecodeBudget stream_budget(bytes.size()), apart_budget(bytes.size()), together_budget(bytes.size());
    ShownText apart_fonts(pdf, apart_budget), together_fonts(pdf, together_budget);
    const StreamKinds kinds(pdf);
    std::map<QPDFObjGen, QPDFObjectHandle> page_resources;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
      const QPDFObjectHandle resources = page.getAttribute("/Resources", false);
      for (QPDFObjectHandle stream : page.getPageContents()) page_resources[stream.getObjGen()] = resources;
    }
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
      if (!object.isStream() || kinds.of(object) != StreamKind::Drawing) continue;
      std::optional<std::string> data;
      try {
        data = bounded_stream_data(object, stream_budget);
      } catch (const DecodeLimitExceeded&) {
        break;
      }
      if (!data) continue;
      const auto page = page_resources.find(object.getObjGen());
      const QPDFObjectHandle resources =
          page != page_resources.end() ? page->second : object.getDict().getKey("/Resources");
      EXPECT_EQ(together(*data, together_fonts, resources), apart(*data, apart_fonts, resources))
          << "object " << object.getObjectID();
      ++drawings;
    }
  }
  EXPECT_GT(drawings, 0u);
}

// A page whose font /F1 reads "A" as "B" and "B" as "A" (its ToUnicode).
std::string swapping_font_page() {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Swap def "
      "1 begincodespacerange <00> <FF> endcodespacerange 2 beginbfchar <41> <0042> <42> <0041> endbfchar "
      "endcmap CMapName currentdict /CMap defineresource pop end end";
  return testing::hand_pdf("<< /Font << /F1 5 0 R >> >>", "",
                           {"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>", "stream:|" + cmap});
}

struct DamagedCase {
  const char* name;
  std::string content;
};

void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

class PdfDamagedContentReaders : public ::testing::TestWithParam<DamagedCase> {};

// Damaged content, once with the budget left and once with it spent before
// the font's ToUnicode is read (the show reader stops at the first Tf, the
// others read on).
TEST_P(PdfDamagedContentReaders, OnePassReadsAsPassesOfTheirOwn) {
  const std::string bytes = swapping_font_page();
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processMemoryFile("damaged", bytes.data(), bytes.size());
  QPDFPageObjectHelper page = QPDFPageDocumentHelper(pdf).getAllPages().at(0);
  const QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  for (const bool spent : {false, true}) {
    SCOPED_TRACE(spent ? "budget spent" : "budget left");
    DecodeBudget apart_budget(bytes.size()), together_budget(bytes.size());
    if (spent) {
      apart_budget.spend(apart_budget.remaining());
      together_budget.spend(together_budget.remaining());
    }
    ShownText apart_fonts(pdf, apart_budget), together_fonts(pdf, together_budget);
    const Readings one_pass = together(GetParam().content, together_fonts, resources);
    EXPECT_EQ(one_pass, apart(GetParam().content, apart_fonts, resources));
    EXPECT_NE(one_pass.strings.find("Berg"), std::string::npos) << one_pass;
    EXPECT_EQ(one_pass.shown.has_value(), !spent) << one_pass;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PdfDamagedContentReaders,
    ::testing::Values(
        DamagedCase{"ArraysLeftOpenAndClosedTwice", "BT /F1 12 Tf [(AB) -250 (na)] TJ ] ] [ (Berg) -300 [ (x) TJ ET [ (A"},
        DamagedCase{"DictionariesLeftOpenAndClosedTwice",
                    "/Span << /ActualText (Anna) >> >> BDC BT /F1 9 Tf (Berg) Tj ET EMC << /Alt (Anna) BDC (B) Tj"},
        DamagedCase{"InlineImage", std::string("BT /F1 12 Tf (A) Tj ET BI /W 2 /H 1 /BPC 8 /CS /G /Alt (Anna) ID \x01\x02 EI "
                                               "BT /F1 9 Tf (Berg) Tj ET")},
        DamagedCase{"InlineImageNeverEnded", "BT /F1 12 Tf (Berg) Tj ET BI /W 1 /H 1 ID abc (Anna) Tj"},
        DamagedCase{"BadTokens", "BT /F1 12 Tf (Berg) Tj <zz> Tj ) } { /Na#zzme (AB) Tj ET (unterminated"},
        DamagedCase{"CommentsBareWordsAndEscapedNames",
                    "% Anna\nBT /F1 12 Tf Anna (Berg) Tj true null /Anna#20Berg Do [(A) -500 (B)] TJ ET"},
        DamagedCase{"ShowsWithoutFontOrTextObject", "(Berg) Tj /F9 3 Tf (AB) ' 1 2 (A) \" ET ET BT BT /F1 Tf (B) Tj"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.name); });

// A reader that throws at its `at`-th token.
class ThrowingReader : public ContentTokenReader {
 public:
  explicit ThrowingReader(int at) : at_(at) {}
  void read(const QPDFTokenizer::Token&) override {
    if (++tokens_ == at_) throw std::runtime_error("stopped");
  }
  int tokens() const { return tokens_; }

 private:
  int at_;
  int tokens_ = 0;
};

TEST(PdfContentReaders, AReaderThatThrowsStopsAloneAndTheOthersReadToTheEnd) {
  const std::string content = "/Span << /Alt (Anna) >> BDC BT /F1 12 Tf (Anna) Tj % note\n[(Be) -300 (rg)] TJ ET EMC Word";
  ThrowingReader first(1), later(9);
  ContentStringReader strings;
  TextBesideStringsReader beside;
  read_content_tokens(content, {&first, &strings, &later, &beside});
  EXPECT_EQ(first.tokens(), 1);
  EXPECT_EQ(later.tokens(), 9);
  EXPECT_NE(first.stopped(), nullptr);
  EXPECT_NE(later.stopped(), nullptr);
  EXPECT_EQ(strings.stopped(), nullptr);
  EXPECT_EQ(beside.stopped(), nullptr);
  const ContentStrings read = strings.take();
  EXPECT_EQ(read.text, content_strings(content).text);
  EXPECT_EQ(beside.take(), content_text_beside_strings(content));
}

}  // namespace
}  // namespace veskor::backend::exporting
