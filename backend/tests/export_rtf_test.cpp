#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "export/rtf_writer.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

using testing::anonymized;
using testing::replacement_of;

std::string text_of(const std::string& rtf) {
  const auto read = extraction::extract(rtf, "x.rtf", "");
  EXPECT_TRUE(read.ok()) << rtf;
  return read.ok() ? read.document().text : std::string();
}

struct RtfCase {
  const char* what;
  std::string rtf;
  std::vector<std::pair<std::string, std::string>> findings;
};

TEST(RtfExport, ReplacedTextReadsBackAsTheAnonymizedText) {
  const std::vector<RtfCase> cases = {
      {"name split by a bold group", "{\\rtf1\\ansi Herr {\\b Max} M\\'fcller wohnt in Berlin.\\par}",
       {{"Max M\u00fcller", "[PERSON_1]"}}},
      {"Unicode escape with its fallback", "{\\rtf1\\ansi\\uc1 Frau J\\u252?rgens ruft an.\\par}",
       {{"J\u00fcrgens", "[PERSON_1]"}}},
      {"two-character fallback", "{\\rtf1\\ansi\\uc2 Frau J\\u252\\'fc\\'fcrgens ruft an.\\par}",
       {{"J\u00fcrgens", "[PERSON_1]"}}},
      {"control word without delimiter before a removed character",
       "{\\rtf1\\ansi Kennung AB\\b\\'fc7\\b0 .\\par}", {{"AB\u00fc", "[ID_1]"}}},
      {"control word with parameter before a removed character",
       "{\\rtf1\\ansi Kennung AB\\fs24\\'fc5\\par}", {{"AB\u00fc", "[ID_1]"}}},
      {"escaped braces around the surface", "{\\rtf1\\ansi Akte \\{Max Muster\\} offen\\par}",
       {{"Max Muster", "[PERSON_1]"}}},
      {"surrogate pair inside the surface", "{\\rtf1\\ansi Team \\u-10180?\\u-8438?Nord tagt\\par}",
       {{"\U0001F30ANord", "[ORG_1]"}}},
      {"across a paragraph break", "{\\rtf1\\ansi Hauptstr. 5\\par 12345 Berlin\\par}",
       {{"Hauptstr. 5\n12345 Berlin", "[ADDRESS_1]"}}},
      // TextEdit ends its lines with a backslash before the line break, and
      // most writers end the file with a line break after the last brace.
      {"backslash line breaks and a line break after the end", "{\\rtf1\\ansi Herr Max\\\nMustermann\\\r\nruft an.}\r\n",
       {{"Mustermann", "[PERSON_1]"}}},
  };
  for (const RtfCase& c : cases) {
    const std::string text = text_of(c.rtf);
    std::vector<Replacement> replacements;
    for (const auto& [surface, placeholder] : c.findings) replacements.push_back(replacement_of(text, surface, placeholder));
    const std::string expected = anonymized(text, replacements);
    const ExportSource source{c.rtf, "a.rtf", "application/rtf", text, expected, replacements};
    const ExportedFile file = export_document(source, ExportFormat::Rtf);
    std::string reread = text_of(file.bytes);
    if (std::string(c.what) == "across a paragraph break") {
      // The paragraph break is structure, not text of the finding: it stays.
      EXPECT_EQ(reread, "[ADDRESS_1]\n\n") << c.what;
    } else {
      EXPECT_EQ(reread, expected) << c.what << "\n" << file.bytes;
    }
    EXPECT_TRUE(file.warning_codes.empty()) << c.what;
    EXPECT_EQ(check_export(source, ExportFormat::Rtf, file).status, kQualityVerified) << c.what;
  }
}

TEST(RtfExport, FormattingAroundTheFindingIsKept) {
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Herr {\\b Max} Muster\\par}";
  const std::string text = text_of(rtf);
  const std::vector<Replacement> replacements{replacement_of(text, "Max Muster", "[PERSON_1]")};
  const std::string result = anonymized(text, replacements);
  const ExportSource source{rtf, "a.rtf", "application/rtf", text, result, replacements};
  EXPECT_EQ(export_document(source, ExportFormat::Rtf).bytes,
            "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Herr {\\b [PERSON_1]}\\par}");
}

// The document information's text fields are part of the text: replaced by
// position like the body, read by the check; the author and operator fields
// are emptied whatever was found in them.
TEST(RtfExport, DocumentInformationIsAnonymizedLikeTheBody) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\info{\\author Max Muster}{\\operator Erika Roth}{\\title Akte Muster}"
      "{\\*\\company Kanzlei J\\'fcrgens}{\\doccomm f\\u252?r Max Muster}{\\version2}}Max Muster ruft an.\\par}";
  const std::string text = text_of(rtf);
  ASSERT_EQ(text, "Max Muster ruft an.\n\nMax Muster\nErika Roth\nAkte Muster\nKanzlei J\u00fcrgens\nf\u00fcr Max Muster\n");
  std::vector<Replacement> replacements;
  for (int nth : {0, 1, 2}) replacements.push_back(replacement_of(text, "Max Muster", "[PERSON_1]", nth));
  replacements.push_back(replacement_of(text, "J\u00fcrgens", "[PERSON_2]"));
  std::sort(replacements.begin(), replacements.end(), [](const auto& a, const auto& b) { return a.start < b.start; });
  const std::string result = anonymized(text, replacements);
  const ExportSource source{rtf, "a.rtf", "application/rtf", text, result, replacements};
  const ExportedFile file = export_document(source, ExportFormat::Rtf);
  EXPECT_TRUE(file.warning_codes.empty());
  EXPECT_EQ(file.bytes,
            "{\\rtf1\\ansi{\\info{\\author }{\\operator }{\\title Akte Muster}"
            "{\\*\\company Kanzlei [PERSON_2]}{\\doccomm f\\u252?r [PERSON_1]}{\\version2}}[PERSON_1] ruft an.\\par}");
  EXPECT_EQ(text_of(file.bytes), "[PERSON_1] ruft an.\n\nAkte Muster\nKanzlei [PERSON_2]\nf\u00fcr [PERSON_1]\n");
  EXPECT_EQ(check_export(source, ExportFormat::Rtf, file).status, kQualityVerified);

  ExportedFile unchanged;
  unchanged.bytes = rtf;
  EXPECT_EQ(check_export(source, ExportFormat::Rtf, unchanged).unresolved_surfaces,
            (std::vector<std::string>{"document text", "file content"}));
}

// A hyperlink field shows its result; its instruction (the link target) is
// searched like an e-mail's link target, the value percent-encoded too, and
// the check reads it with the escapes undone.
TEST(RtfExport, HyperlinkInstructionsAreAnonymizedAndChecked) {
  const std::string rtf =
      "{\\rtf1\\ansi Profil: {\\field{\\*\\fldinst HYPERLINK \"https://example.com/?q=Max%20Muster&n=Max+Muster\"}"
      "{\\fldrslt Max Muster}}, Mail {\\field{\\*\\fldinst HYPERLINK \"mailto:max.muster@example.com\"}"
      "{\\fldrslt schreiben}}.\\par}";
  const std::string text = text_of(rtf);
  ASSERT_EQ(text, "Profil: Max Muster, Mail schreiben.\n");
  const std::vector<Replacement> replacements{replacement_of(text, "Max Muster", "[PERSON_1]")};
  const std::string result = anonymized(text, replacements);
  ExportSource source{rtf, "a.rtf", "application/rtf", text, result, replacements};
  source.confirmed_originals = {"max.muster@example.com"};
  const ExportedFile file = export_document(source, ExportFormat::Rtf);
  EXPECT_NE(file.bytes.find("q=%5BPERSON_1%5D&n=%5BPERSON_1%5D"), std::string::npos) << file.bytes;
  EXPECT_EQ(text_of(file.bytes), "Profil: [PERSON_1], Mail schreiben.\n");
  // The e-mail address was confirmed but never replaced: the check names the instruction.
  const ExportQuality quality = check_export(source, ExportFormat::Rtf, file);
  EXPECT_EQ(quality.unresolved_surfaces, (std::vector<std::string>{"hidden text", "file content"}));

  // An encoded value left in a link target is found with its escapes undone.
  ExportSource plain{rtf, "a.rtf", "application/rtf", text, result, replacements};
  ExportedFile left;
  left.bytes = "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"https://example.com/?q=Max%20Muster\"}{\\fldrslt [PERSON_1]}}}";
  EXPECT_EQ(check_export(plain, ExportFormat::Rtf, left).unresolved_surfaces, std::vector<std::string>{"hidden text"});
}

TEST(RtfExport, DamagedRtfFailsWithAnError) {
  const ExportSource source{"{\\rtf1 unclosed", "a.rtf", "application/rtf", "", "", {}};
  EXPECT_THROW(export_document(source, ExportFormat::Rtf), ExportFailure);
}

// A double-byte font whose characters take group braces and backslashes as
// their second byte (found by fuzzing): rewriting its first character came out
// with unbalanced groups. A copy that would not read again is refused with an
// error instead of being handed out.
TEST(RtfExport, ACopyThatWouldNotReadAgainIsRefused) {
  const std::string rtf("{\\rtf1\\ansi1252{\\fonttbl{\\f0\\fmaar" "\xff" "" "\x00" "set0 Arial;}{\\f1\\fcharsetset1 Arial;}{\\f1\\fcharset128 MS;}}\\f0 Max\\MlinicM\\1u252?ller \\f1\\'82\\nsicpg1252{\\fonttudbl{\\" "\x9e" "" "\xcf" "" "\xa3" "" "\x99" "" "\x9c" "" "\x97" "" "\x9e" "" "\x8d" "set0 81S2M ;}}\\'d2)\\'ab\\f1 Max\\[ine M\\u252?ller \\-" "\x00" "\\d'ba)2'\\inar" "\x0a" "}" "\x0a" "", 228);
  const auto read = extraction::extract(rtf, "x.rtf", "");
  ASSERT_TRUE(read.ok());
  const std::string& text = read.document().text;
  ASSERT_FALSE(text.empty());
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  ExportSource source{rtf, "x.rtf", "application/rtf", text, "[X_1]" + text.substr(length), {}};
  source.replacements.push_back({text.substr(0, length), "[X_1]", 0, length == 4 ? 2u : 1u});
  try {
    const ExportedFile file = write_rtf(source);
    ADD_FAILURE() << "the copy was handed out: " << file.bytes;
  } catch (const ExportFailure& failure) {
    EXPECT_EQ(failure.code(), std::string(kExportFailed));
  }
}

}  // namespace
}  // namespace veskor::backend::exporting
