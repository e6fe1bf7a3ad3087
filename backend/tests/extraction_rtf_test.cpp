/*
 * Tests the RTF reader at two levels. read_rtf_control parses one control word or symbol at a
 * position and advances that position. extract runs on whole documents, and its decoded text is
 * checked for code pages, Unicode escapes, skipped destinations, document information, fields and
 * line breaks, with damaged input expected to fail with kExtractionFailed. rtf_text wraps extract
 * with an RTF filename and type. It reports a refusal as a test failure and returns an empty
 * string, so the table-driven cases only compare text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extraction/extract.hpp"
#include "extraction/rtf_vocabulary.hpp"

namespace veskor::backend::extraction {
namespace {

std::string rtf_text(const std::string& rtf) {
  const ExtractionResult result = extract(rtf, "letter.rtf", "application/rtf");
  // result.error() is read only when the result failed, since a successful result has no error to
  // show.
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().detail);
  return result.ok() ? result.document().text : std::string();
}

// Each case records what one call must yield and where pos must stop. "\par x" stops at 5, after
// the space, which counts as the delimiter and is consumed. "\fs-24x" stops at 6, before the x,
// with no delimiter. "\'e4x" yields symbol ' with param 0xE4 but has_param false. "\bin3 abcd"
// stops at 9: five characters for "\bin3 " plus the three data bytes.
TEST(ExtractionRtf, ControlsAreReadWithTheirParameterAndDelimiter) {
  struct Case {
    const char* source;
    std::string word;
    char symbol;
    bool has_param;
    long param;
    bool delimited;
    std::size_t end;  // where reading stops
  };
  const std::vector<Case> cases = {
      {"\\par x", "par", 0, false, 0, true, 5},
      {"\\fs-24x", "fs", 0, true, -24, false, 6},
      {"\\u8364?", "u", 0, true, 8364, false, 6},
      {"\\'e4x", "", '\'', false, 0xE4, false, 4},
      {"\\~x", "", '~', false, 0, false, 2},
      {"\\bin3 abcd", "bin", 0, true, 3, true, 9},  // the data belongs to the word
  };
  for (const Case& c : cases) {
    std::size_t pos = 0;
    RtfControl control;
    ASSERT_TRUE(read_rtf_control(c.source, pos, control)) << c.source;
    EXPECT_EQ(control.word, c.word) << c.source;
    EXPECT_EQ(control.symbol, c.symbol) << c.source;
    EXPECT_EQ(control.has_param, c.has_param) << c.source;
    EXPECT_EQ(control.param, c.param) << c.source;
    EXPECT_EQ(control.delimited, c.delimited) << c.source;
    EXPECT_EQ(pos, c.end) << c.source;
  }
  // Data cut off, a byte cut off, no hexadecimal byte, nothing after the backslash.
  for (const char* source : {"\\bin9 abc", "\\'4", "\\'zz", "\\"}) {
    std::size_t pos = 0;
    RtfControl control;
    EXPECT_FALSE(read_rtf_control(source, pos, control)) << source;
  }
}

TEST(ExtractionRtf, DecodesEscapesInTheirCodePage) {
  struct Case {
    const char* label;
    std::string rtf;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"hex escape in the document code page", R"({\rtf1\ansi\ansicpg1252 Gr\'fc\'dfe aus K\'f6ln\par})", "Grüße aus Köln\n"},
      {"unicode escape with its fallback skipped", R"({\rtf1\ansi M\u252?ller\par})", "Müller\n"},
      {"fallback length set by \\uc", R"({\rtf1\ansi\uc2 Stra\u223\'73\'73e})", "Straße"},
      {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?!})", "\xF0\x9F\x98\x80!"},
      {"a high surrogate alone stands where it was", R"({\rtf1 \u-10179?x})", "\xEF\xBF\xBDx"},
      {"a byte the code page lacks costs only itself", R"({\rtf1\ansi\ansicpg1252 Gr\'fc\'81e})",
       "Gr\u00fc\xEF\xBF\xBD" "e"},
      {"Cyrillic code page", R"({\rtf1\ansi\ansicpg1251 \'cf\'e5\'f2\'f0})", "Петр"},
      {"font charset overrides the document page",
       R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss Arial;}{\f1\fnil\fcharset204 Cyr;}}\f1 \'cf\f0 \'fc})", "Пü"},
      {"escaped braces and backslash", R"({\rtf1 a\{b\}c\\d})", "a{b}c\\d"},
      {"tabs, line breaks and table cells", R"({\rtf1 A\tab B\line C\par\trowd\intbl X\cell Y\cell\row})", "A\tB\nC\nX\tY\t\n"},
      {"header text is visible text", R"({\rtf1{\header Kanzlei Berg\par}Text})", "Kanzlei Berg\nText"},
      {"typographic symbols", R"({\rtf1 \ldblquote x\rdblquote  \endash y})", "\xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x93y"},
      {"double-byte font", R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 Anna \'93\'8c\'8b\'9e})",
       "Anna \u6771\u4eac"},
      {"a pair a double-byte font lacks costs only itself",
       R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 Anna Berg \'81\'7f y})", "Anna Berg \ufffd y"},
      {"a pair the double-byte page lacks, amid characters", R"({\rtf1\ansi\ansicpg932 \'93\'8c\'85\'40\'8b\'9e})",
       "\u6771\ufffd\u4eac"},
      {"a lead byte before a space costs only itself", R"({\rtf1\ansi\ansicpg932 \'93\'8c\'81 \'8b\'9e})",
       "\u6771\ufffd \u4eac"},
      {"a lead byte at the end of a run", R"({\rtf1\ansi\ansicpg932 \'93\'8c\'81})", "\u6771\ufffd"},
      {"a double-byte run over a formatting group", R"({\rtf1\ansi\ansicpg932 Anna {\b Berg} \'93\'8c})",
       "Anna Berg \u6771"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rtf_text(c.rtf), c.expected) << c.label;
  }
}

// The font, color and style tables, \* destinations and pictures are skipped, and only the field
// result shows. After "\bin4 " the four bytes "}{}}" are data, so the next brace closes the
// picture group. Counting those braces would unbalance the nesting.
TEST(ExtractionRtf, LeavesOutTablesPicturesAndHiddenDestinations) {
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}"
      "{\\stylesheet{\\s0 Normal;}}"
      "{\\*\\generator Some Writer 1.0;}"
      "{\\pict\\pngblip 89504e470d0a}"
      "{\\*\\unknowndestination invisible}"
      "{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt Sichtbar}}"
      "{\\pict\\bin4 }{}}}"  // binary data may hold braces
      " Ende\\par}";
  const std::string text = rtf_text(rtf);
  EXPECT_EQ(text, "Sichtbar Ende\n");
}

// The document information's text fields follow the body after an empty
// line, one a line, as an office document's properties do; its other
// entries (dates, counts) do not show.
TEST(ExtractionRtf, DocumentInformationFieldsFollowTheBody) {
  struct Case {
    const char* label;
    std::string rtf;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"author, operator and text fields",
       "{\\rtf1\\ansi{\\info{\\title Akte Brummelstedt}{\\subject Scheidung}{\\author Xaveria Brummelstedt}"
       "{\\operator Kanzlei Roth}{\\keywords Unterhalt}{\\doccomm Entwurf}{\\*\\company Roth & Partner}"
       "{\\creatim\\yr2024\\mo5\\dy1}{\\version2}{\\nofpages1}}Text\\par}",
       "Text\n\nAkte Brummelstedt\nScheidung\nXaveria Brummelstedt\nKanzlei Roth\nUnterhalt\nEntwurf\nRoth & Partner\n"},
      {"escapes in a field", "{\\rtf1\\ansi{\\info{\\author J\\'fcrgen M\\u252?ller}}Text}",
       "Text\nJ\u00fcrgen M\u00fcller\n"},
      {"the Unicode version of a field, not its ANSI twin",
       "{\\rtf1\\ansi{\\info{\\upr{\\title ???}{\\*\\ud{\\title \\u12478\\'3f\\u12523\\'3f}}}}Text}",
       "Text\n\u30be\u30eb\n"},
      {"empty fields and counts only", "{\\rtf1\\ansi{\\info{\\author }{\\version0}\\nofpages0}Text}", "Text"},
      {"a line break of the source before the field name",
       "{\\rtf1\\ansi{\\info{\\operator\nAnna Weber}}Text}", "Text\nAnna Weber\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(rtf_text(c.rtf), c.expected) << c.label;
}

// A field's instruction (a hyperlink's target, a page number's code) is no
// text; its result is, however the instruction is written.
TEST(ExtractionRtf, FieldInstructionsAreNotTextAndTheirResultIs) {
  // The instruction is dropped whether it is marked \* or not, wrapped in its own group, preceded
  // by CRLF inside the group, or standing outside any group before \fldrslt. A literal space
  // before \fldinst inside the group is kept as text, giving " Search".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"duckduckgo.com/\"}{\\fldrslt Search}}}", "Search"},
      {"{\\rtf1 {\\field{\\fldinst HYPERLINK \"duckduckgo.com/\"}{\\fldrslt Search}}}", "Search"},
      {"{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"duckduckgo.com/\"}}{\\fldrslt{\\ul Search}}}}", "Search"},
      {"{\\rtf1 {\\field{\r\n\\fldinst HYPERLINK \"duckduckgo.com/\"}{\\fldrslt Search}}}", "Search"},
      {"{\\rtf1 {\\field{ \\fldinst HYPERLINK \"duckduckgo.com/\"}{\\fldrslt Search}}}", " Search"},
      {"{\\rtf1 {\\field\\fldinst HYPERLINK \"duckduckgo.com/\"{\\fldrslt Search}}}", "Search"},
      {"{\\rtf1 Seite {\\field{\\*\\fldinst { PAGE }}{\\fldrslt {10}}} von 12}", "Seite 10 von 12"},
  };
  for (const auto& [rtf, text] : cases) EXPECT_EQ(rtf_text(rtf), text) << rtf;
}

TEST(ExtractionRtf, LineBreaksOfTextEditAndAfterTheEndAreRead) {
  // Line ends and NUL padding after the final brace are accepted. Backslash followed by LF or CRLF
  // is a line break, so two in a row give an empty line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{\\rtf1\\ansi Hallo}\n", "Hallo"},
      {"{\\rtf1\\ansi Hallo}\r\n", "Hallo"},
      {"{\\rtf1\\ansi Hallo}\r\n" + std::string(2, '\0'), "Hallo"},
      {"{\\rtf1\\ansi\\cocoartf2639\n{\\fonttbl\\f0\\fswiss Helvetica;}\n\\f0\\fs24 Max\\\nMustermann\\\n\\\nBerlin}\n",
       "Max\nMustermann\n\nBerlin"},
      {"{\\rtf1\\ansi Zeile\\\r\nzwei}", "Zeile\nzwei"},
  };
  for (const auto& [rtf, text] : cases) EXPECT_EQ(rtf_text(rtf), text) << rtf;
}

TEST(ExtractionRtf, DamagedInputAnswersAnErrorCode) {
  const std::string good = R"({\rtf1\ansi Hallo {\b Welt}\par})";
  // More than whitespace after the closing brace fails, unlike the trailing line ends and NULs
  // accepted in LineBreaksOfTextEditAndAfterTheEndAreRead. 5000 nested groups exceed the nesting
  // limit.
  std::vector<std::pair<const char*, std::string>> cases = {
      {"not RTF at all", "Hallo Welt"},
      {"random bytes", std::string("\x00\xff{\\\\}}{", 8)},
      {"missing closing brace", good.substr(0, good.size() - 1)},
      {"cut inside a hex escape", R"({\rtf1 Gr\'f)"},
      {"cut after a backslash", "{\\rtf1 abc\\"},
      {"bad hex digits", R"({\rtf1 \'zz})"},
      {"\\bin longer than the file", R"({\rtf1 {\pict\bin999 ab}})"},
      {"text after the end", good + "more"},
      {"nesting deeper than allowed", "{\\rtf1 " + std::string(5000, '{') + std::string(5000, '}') + "}"},
  };
  // Prefixes are taken every third character from length 1 on, and all of them lack the closing
  // brace, so each must be refused.
  for (std::size_t cut = 1; cut < good.size(); cut += 3) {
    cases.emplace_back("truncated", good.substr(0, cut));
  }
  for (const auto& [label, rtf] : cases) {
    const ExtractionResult result = extract(rtf, "letter.rtf", "");
    ASSERT_FALSE(result.ok()) << label << ": " << rtf;
    EXPECT_EQ(result.error().code, kExtractionFailed) << label;
  }
}

}  // namespace
}  // namespace veskor::backend::extraction
