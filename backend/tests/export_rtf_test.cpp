#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "export/rtf_writer.hpp"
#include "extraction/extract.hpp"
#include "support/bookmark_references.hpp"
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
  // The e-mail address was confirmed but never replaced: the parts of the
  // name in it are, so nothing of it is left and the check finds nothing.
  EXPECT_EQ(file.bytes.find("max.muster"), std::string::npos) << file.bytes;
  const ExportQuality quality = check_export(source, ExportFormat::Rtf, file);
  EXPECT_TRUE(quality.unresolved_surfaces.empty()) << quality.unresolved_surfaces.front();

  // An encoded value left in a link target is found with its escapes undone.
  ExportSource plain{rtf, "a.rtf", "application/rtf", text, result, replacements};
  ExportedFile left;
  left.bytes = "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"https://example.com/?q=Max%20Muster\"}{\\fldrslt [PERSON_1]}}}";
  // The file's bytes hold it too, read with the escapes undone.
  EXPECT_EQ(check_export(plain, ExportFormat::Rtf, left).unresolved_surfaces,
            (std::vector<std::string>{"hidden text", "file content"}));
}

// Forms where the rewritten source once read differently from the text it
// was meant to hold: a double-byte run over a group's start, a control word
// that a removed neighbour let run on into the letters after it, a
// placeholder whose first character a lone lead byte took, a space left
// after a rewritten control word, an EBCDIC code page. Each copy reads as the
// anonymized text, keeps the formatting around the finding, and is verified.
TEST(RtfExport, RewrittenSourceReadsAsTheAnonymizedText) {
  struct Case {
    const char* what;
    std::string rtf;
    std::string surface;
    std::string placeholder;
    std::string kept;  // source that must stay in the copy
  };
  const std::vector<Case> cases = {
      {"double-byte page, name split by a formatting group", "{\\rtf1\\ansi\\ansicpg932 Anna {\\b Berg} Tokyo}",
       "Anna Berg", "[PERSON_1]", "{\\b"},
      {"double-byte font, name split by a formatting group",
       "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 Anna {\\i Berg} \\'93\\'8c\\'8b\\'9e}",
       "Anna Berg", "[PERSON_1]", "{\\i"},
      {"letters after a control word whose neighbour went", "{\\rtf1\\ansi A\\b\\u252?ller x}", "A\u00fc", "[PERSON_1]",
       "\\b"},
      {"\\bin after a control word whose neighbour went", "{\\rtf1\\ansi X\\b\\u252?in5 abcdefgh}", "X\u00fc", "[ID_1]",
       "\\b"},
      {"a space after a control word whose neighbour went", "{\\rtf1\\ansi Wert\\fs20\\'fc -5 Euro}", "Wert\u00fc",
       "[ID_1]", "\\fs20"},
      {"a rewritten control word and the character after it",
       "{\\rtf1\\ansi Akte \\ldblquote\\'c4nne\\rdblquote  Ende}", "\u201c\u00c4nne\u201d", "[PERSON_1]", "Ende"},
      {"a placeholder after a lead byte that stands alone", "{\\rtf1\\ansi\\ansicpg932 \\'85\\u252?ller Tokyo}",
       "\u00fcller", "[PERSON_1]", "\\'85"},
      {"a placeholder before a lead byte that stands alone", "{\\rtf1\\ansi\\ansicpg932 Tokyo \\u252?\\'85}",
       "\u00fc", "[PERSON_1]", "\\'85"},
      {"an unconvertible pair in the run", "{\\rtf1\\ansi\\ansicpg932 Anna Berg \\'81\\'7f y}", "Anna Berg",
       "[PERSON_1]", "\\ansicpg932"},
      {"an escaped line feed in a rewritten run of the document information",
       "{\\rtf1\\ansi\\ansicpg932{\\info{\\title Anna\\'0aBerg}}Text}", "Berg", "[PERSON_1]", "{\\info{\\title "},
      {"EBCDIC code page", "{\\rtf1\\ansi\\ansicpg037 \\'c1\\'95\\'95\\'81\\'40\\'c2\\'85\\'99\\'87}", "Anna",
       "[PERSON_1]", "\\'c2"},
      {"EBCDIC code page, braces and backslash in the placeholder",
       "{\\rtf1\\ansi\\ansicpg037 \\'c1\\'95\\'95\\'81\\'40\\'c2\\'85\\'99\\'87}", "Berg", "{X\\1}", "\\'c1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = text_of(c.rtf);
    const std::vector<Replacement> replacements{replacement_of(text, c.surface, c.placeholder)};
    const std::string expected = anonymized(text, replacements);
    const ExportSource source{c.rtf, "a.rtf", "application/rtf", text, expected, replacements};
    ExportedFile file;
    try {
      file = export_document(source, ExportFormat::Rtf);
    } catch (const ExportFailure& failure) {
      ADD_FAILURE() << "refused: " << failure.what();
      continue;
    }
    EXPECT_EQ(text_of(file.bytes), expected) << file.bytes;
    EXPECT_NE(file.bytes.find(c.kept), std::string::npos) << file.bytes;
    EXPECT_TRUE(file.warning_codes.empty());
    EXPECT_EQ(check_export(source, ExportFormat::Rtf, file).status, kQualityVerified);
  }
}

// A field's instruction (a hyperlink's or a picture's address) names a
// person by one part of the name as often as by the whole: every part of a
// replaced person's name is replaced there, in any case and percent-encoded
// too, and the check looks for the parts of every confirmed person's name.
TEST(RtfExport, FieldInstructionsLoseEveryPartOfAPersonsName) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 Herr Bernhard Kowalczyk, "
      "{\\field{\\*\\fldinst HYPERLINK \"https://example.org/profile?user=Kowalczyk&first=bernhard\"}"
      "{\\fldrslt Profil}} {\\field{\\*\\fldinst INCLUDEPICTURE \"http://example.net/track?name=KOWALCZYK\" \\\\d}"
      "{\\fldrslt }} Frau Roman J\\'f6rg M\\'fcller {\\field{\\*\\fldinst HYPERLINK \"https://example.org/M%C3%BCller\"}"
      "{\\fldrslt Seite}}\\par}";
  const std::string text = text_of(rtf);
  ASSERT_EQ(text, "Herr Bernhard Kowalczyk, Profil  Frau Roman J\u00f6rg M\u00fcller Seite\n");
  std::vector<Replacement> replacements{replacement_of(text, "Bernhard Kowalczyk", "[PERSON_1]"),
                                        replacement_of(text, "Roman J\u00f6rg M\u00fcller", "[PERSON_2]")};
  for (Replacement& r : replacements) r.pii_type = "PERSON";
  const std::string result = anonymized(text, replacements);
  const ExportSource source{rtf, "a.rtf", "application/rtf", text, result, replacements};
  const ExportedFile file = export_document(source, ExportFormat::Rtf);
  for (const char* gone : {"Kowalczyk", "KOWALCZYK", "bernhard", "M%C3%BCller"}) {
    EXPECT_EQ(file.bytes.find(gone), std::string::npos) << gone << "\n" << file.bytes;
  }
  EXPECT_NE(file.bytes.find("user=[PERSON_1]&first=[PERSON_1]"), std::string::npos) << file.bytes;
  EXPECT_NE(file.bytes.find("example.org/%5BPERSON_2%5D"), std::string::npos) << file.bytes;
  EXPECT_NE(file.bytes.find("Times New Roman;"), std::string::npos) << "a font named like a given name stays";
  EXPECT_EQ(text_of(file.bytes), result);
  EXPECT_EQ(check_export(source, ExportFormat::Rtf, file).status, kQualityVerified);

  // The family name alone left in an instruction is named, found by the
  // replaced person's name and by a confirmed person's name alike.
  ExportedFile left;
  left.bytes = "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"https://example.org/?user=Kowalczyk\"}{\\fldrslt [PERSON_1]}}}";
  EXPECT_EQ(check_export(source, ExportFormat::Rtf, left).unresolved_surfaces, std::vector<std::string>{"hidden text"});
  ExportSource confirmed{rtf, "a.rtf", "application/rtf", text, result, {}};
  confirmed.confirmed_originals = {"Bernhard Kowalczyk"};
  EXPECT_EQ(check_export(confirmed, ExportFormat::Rtf, left).status, kQualityVerified) << "not known as a person";
  confirmed.confirmed_people = {"Bernhard Kowalczyk"};
  EXPECT_EQ(check_export(confirmed, ExportFormat::Rtf, left).unresolved_surfaces,
            std::vector<std::string>{"hidden text"});
}

// Bookmark names and the fields that refer to them (REF, PAGEREF, a
// hyperlink's \l anchor) are often made of a person's name. Every part of a
// replaced person's name goes from them, each reference keeps naming its
// bookmark, distinct bookmarks stay distinct, and the check looks for the
// parts of the name in bookmark names and references alike.
TEST(RtfExport, BookmarkNamesAndReferencesLoseEveryPartOfAPersonsName) {
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 {\\*\\bkmkstart Zimtschnecke}Anna Zimtschnecke{\\*\\bkmkend Zimtschnecke}\\par "
      "{\\*\\bkmkstart AnnaZimtschnecke_CV}Lebenslauf{\\*\\bkmkend AnnaZimtschnecke_CV}{\\*\\bkmkstart PERSON_1}{\\*\\bkmkend PERSON_1}\\par "
      "Siehe {\\field{\\*\\fldinst {REF Zimtschnecke \\\\h}}{\\fldrslt Verweis}} und "
      "{\\field{\\*\\fldinst PAGEREF AnnaZimtschnecke_CV \\\\h}{\\fldrslt 2}}, "
      "{\\field{\\*\\fldinst HYPERLINK \\\\l \"zimtschnecke\"}{\\fldrslt oben}} und "
      "{\\field{\\*\\fldinst HYPERLINK \\\\l \"PERSON_1\"}{\\fldrslt dort}}.\\par}";
  const std::string text = text_of(rtf);
  ASSERT_NE(text.find("Anna Zimtschnecke\nLebenslauf\nSiehe Verweis und 2, oben und dort."), std::string::npos) << text;
  std::vector<Replacement> replacements{replacement_of(text, "Anna Zimtschnecke", "[PERSON_1]")};
  replacements[0].pii_type = "PERSON";
  const std::string result = anonymized(text, replacements);
  const ExportSource source{rtf, "a.rtf", "application/rtf", text, result, replacements};
  const ExportedFile file = export_document(source, ExportFormat::Rtf);
  std::string lowered = file.bytes;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return g_ascii_tolower(c); });
  EXPECT_EQ(lowered.find("zimtschnecke"), std::string::npos) << file.bytes;
  EXPECT_EQ(file.bytes.find("Anna"), std::string::npos) << file.bytes;
  const testing::BookmarkUse use = testing::bookmark_use(file.bytes, "rtf");
  EXPECT_EQ(use.defined.size(), 3u) << file.bytes;
  EXPECT_EQ(std::set<std::string>(use.defined.begin(), use.defined.end()).size(), use.defined.size());
  EXPECT_EQ(use.referenced.size(), 7u) << file.bytes;
  EXPECT_EQ(testing::dangling_references(use, "rtf"), std::vector<std::string>{}) << file.bytes;
  EXPECT_NE(file.bytes.find("{\\*\\bkmkstart PERSON_1}"), std::string::npos) << "a name without a surface stays";
  EXPECT_EQ(text_of(file.bytes), result);
  EXPECT_EQ(check_export(source, ExportFormat::Rtf, file).status, kQualityVerified);

  // The surname alone left in a bookmark name or a reference is named.
  struct Left {
    const char* kind;
    std::string rtf;
    std::vector<std::string> named;
  };
  const std::vector<Left> left = {
      {"bookmark", "{\\rtf1\\ansi {\\*\\bkmkstart Zimtschnecke}[PERSON_1]{\\*\\bkmkend PERSON_1}\\par}", {"bookmarks"}},
      // The whole name joined is found in the file's bytes too.
      {"bookmark joined by case", "{\\rtf1\\ansi {\\*\\bkmkstart CV_AnnaZimtschnecke}[PERSON_1]\\par}",
       {"bookmarks", "file content"}},
      {"cross-reference", "{\\rtf1\\ansi {\\field{\\*\\fldinst REF AnnaZimtschnecke}{\\fldrslt [PERSON_1]}}\\par}",
       {"hidden text", "bookmarks", "file content"}},
      {"hyperlink anchor", "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \\\\l \"Zimtschnecke\"}{\\fldrslt [PERSON_1]}}\\par}",
       {"hidden text", "bookmarks"}},
  };
  for (const Left& l : left) {
    SCOPED_TRACE(l.kind);
    ExportedFile written;
    written.bytes = l.rtf;
    EXPECT_EQ(check_export(source, ExportFormat::Rtf, written).unresolved_surfaces, l.named);
  }
}

TEST(RtfExport, DamagedRtfFailsWithAnError) {
  const ExportSource source{"{\\rtf1 unclosed", "a.rtf", "application/rtf", "", "", {}};
  EXPECT_THROW(export_document(source, ExportFormat::Rtf), ExportFailure);
}

// A double-byte font whose characters take group braces and backslashes as
// their second byte (found by fuzzing): rewriting its first character once
// came out with unbalanced groups. A copy is handed out only when it reads
// again as the text the writer meant (the anonymized text, where the
// findings were placed by position); else it is refused with an error.
TEST(RtfExport, ACopyIsHandedOutOnlyWhenItReadsAsTheAnonymizedText) {
  const std::string rtf("{\\rtf1\\ansi1252{\\fonttbl{\\f0\\fmaar" "\xff" "" "\x00" "set0 Arial;}{\\f1\\fcharsetset1 Arial;}{\\f1\\fcharset128 MS;}}\\f0 Max\\MlinicM\\1u252?ller \\f1\\'82\\nsicpg1252{\\fonttudbl{\\" "\x9e" "" "\xcf" "" "\xa3" "" "\x99" "" "\x9c" "" "\x97" "" "\x9e" "" "\x8d" "set0 81S2M ;}}\\'d2)\\'ab\\f1 Max\\[ine M\\u252?ller \\-" "\x00" "\\d'ba)2'\\inar" "\x0a" "}" "\x0a" "", 228);
  const auto read = extraction::extract(rtf, "x.rtf", "");
  ASSERT_TRUE(read.ok());
  const std::string& text = read.document().text;
  ASSERT_FALSE(text.empty());
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  const std::string result = "[X_1]" + text.substr(length);
  ExportSource source{rtf, "x.rtf", "application/rtf", text, result, {}};
  source.replacements.push_back({text.substr(0, length), "[X_1]", 0, length == 4 ? 2u : 1u});
  try {
    const ExportedFile file = write_rtf(source);
    // The source map reads the NUL extraction drops: the finding is placed by search, and said so.
    EXPECT_EQ(file.warning_codes, std::vector<std::string>{kWarnTextMapMismatch});
    const std::string reread = text_of(file.bytes);
    EXPECT_NE(reread.find("[X_1]"), std::string::npos) << file.bytes;
  } catch (const ExportFailure& failure) {
    EXPECT_EQ(failure.code(), std::string(kExportFailed));
  }
}

}  // namespace
}  // namespace veskor::backend::exporting
