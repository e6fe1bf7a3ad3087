/*
 * Tests how extract picks a format from the filename and the declared MIME type, and how it reads
 * TXT and CSV input. It checks that common encodings are decoded to UTF-8, that CRLF becomes LF,
 * and that control characters are dropped, kept or replaced so the output reads back unchanged.
 * Empty, binary, oversized and overlong input must each be refused with its own error code. Every
 * test walks a table of local Case structs and streams the case label into the failure message.
 * Size caps go in through an ExtractionLimits argument.
 */
#include <gtest/gtest.h>

#include <string>

#include "extraction/extract.hpp"
#include "extraction/file_format.hpp"

namespace veskor::backend::extraction {
namespace {

// The extension is matched regardless of case and wins over the declared type. Without a usable
// extension the type decides, ignoring its case, a leading space and parameters after ";". Names
// or types with no reader, such as .doc, .tar.gz or no extension at all, give nullopt.
TEST(ExtractionFormat, ChosenByExtensionThenByDeclaredType) {
  struct Case {
    std::string filename;
    std::string mime;
    std::optional<FileFormat> expected;
  };
  const std::vector<Case> cases = {
      {"brief.TXT", "", FileFormat::Txt},
      {"table.csv", "application/octet-stream", FileFormat::Csv},
      {"letter.pdf", "text/plain", FileFormat::Pdf},  // the name wins over the type
      {"mail", "message/rfc822", FileFormat::Eml},
      {"doc", "text/rtf; charset=ascii", FileFormat::Rtf},
      {"sheet", " Application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", FileFormat::Xlsx},
      {"old.doc", "application/msword", std::nullopt},
      {"noext", "", std::nullopt},
      {"archive.tar.gz", "application/gzip", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_of(c.filename, c.mime), c.expected) << c.filename << " / " << c.mime;
  }
}

// A BOM is stripped. Bytes that are not valid UTF-8 are read as Windows-1252, where 0x80 becomes
// the euro sign. UTF-16 is recognised without a BOM in both byte orders. The std::string length
// arguments are needed because these inputs contain NUL bytes.
TEST(ExtractionPlainText, DecodesTheCommonEncodingsToUtf8) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"UTF-8", "Grüße aus Köln\n", "Grüße aus Köln\n"},
      {"UTF-8 with BOM", "\xEF\xBB\xBFStra\xC3\x9F" "e", "Straße"},
      {"Windows-1252", "M\xFCller, Gr\xF6\xDF" "e \x80 5\r\nZeile 2", "Müller, Größe € 5\nZeile 2"},
      {"UTF-16LE with BOM", std::string("\xFF\xFE" "M\0\xFC\0l\0l\0e\0r\0", 14), "Müller"},
      {"UTF-16BE with BOM", std::string("\xFE\xFF\0J\0\xF6\0r\0g", 10), "Jörg"},
      {"UTF-16LE without BOM", std::string("M\0\xFC\0l\0l\0e\0r\0 \0\0\xAC\n\0", 18), "Müller 가\n"},
      {"UTF-16BE without BOM", std::string("\0J\0\xF6\0r\0g\0 \0K\0\xF6\0l\0n", 18), "Jörg Köln"},
  };
  for (const auto& c : cases) {
    const ExtractionResult result = extract(c.bytes, "notes.txt", "text/plain");
    ASSERT_TRUE(result.ok()) << c.label << ": " << result.error().detail;
    EXPECT_EQ(result.document().text, c.expected) << c.label;
    EXPECT_EQ(result.document().mime_type, "text/plain");
    EXPECT_EQ(result.document().extraction_method, "txt");
    // Plain text has no pages, so page_count stays empty rather than 1.
    EXPECT_FALSE(result.document().page_count.has_value());
  }
}

// Separators and quotes pass through untouched. Only the encoding and the line ends change.
TEST(ExtractionPlainText, CsvKeepsSeparatorsAndQuotes) {
  const std::string csv = "Name;Ort\r\n\"M\xFCller, Hans\";Br\xFChl\r\n";
  const ExtractionResult result = extract(csv, "kunden.csv", "text/csv");
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.document().text, "Name;Ort\n\"Müller, Hans\";Brühl\n");
  EXPECT_EQ(result.document().mime_type, "text/csv");
  EXPECT_EQ(result.document().extraction_method, "csv");
}

// A stray NUL, vertical tab or form feed (cells written by other programs)
// is no reason to refuse a file; what is read holds no control characters a
// TXT or CSV export could not be read back with.
TEST(ExtractionPlainText, ControlCharactersAreReadAndTheExportReadsBack) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string filename;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"CSV with a NUL cell", std::string("a,b,c\n\0,2,3\n", 12), "t.csv", "a,b,c\n,2,3\n"},
      {"CSV with a vertical tab and a form feed", "Name,Ort\nMax,Berlin\vMitte\f\n", "t.csv",
       "Name,Ort\nMax,Berlin Mitte\f\n"},
      {"text with other controls", "Akte\x01 Max Mustermann\x1F, Berlin, Hauptstra\xC3\x9F" "e 5\n", "t.txt",
       "Akte\uFFFD Max Mustermann\uFFFD, Berlin, Hauptstraße 5\n"},
  };
  // A NUL is dropped, a vertical tab becomes a space, a form feed is kept, and other controls
  // become U+FFFD. The second extract checks that the output is a fixed point: read again, it
  // succeeds and gives the same text.
  for (const auto& c : cases) {
    const ExtractionResult result = extract(c.bytes, c.filename, "");
    ASSERT_TRUE(result.ok()) << c.label << ": " << result.error().detail;
    EXPECT_EQ(result.document().text, c.expected) << c.label;
    // The TXT and CSV exports are the text itself.
    const ExtractionResult again = extract(result.document().text, c.filename, "");
    ASSERT_TRUE(again.ok()) << c.label << ": the export does not read back";
    EXPECT_EQ(again.document().text, c.expected) << c.label;
  }
}

// Limits of 64 input bytes and 10 characters bring each refusal within reach with tiny inputs.
// Each case expects a different code: 65 bytes is too large, 11 letters is too long, an unknown
// extension is unsupported, and empty, binary or a UTF-16 character cut off are generic failures.
TEST(ExtractionPlainText, RefusesWhatIsNoTextOrTooMuch) {
  ExtractionLimits small;
  small.max_input_bytes = 64;
  small.max_text_chars = 10;
  struct Case {
    const char* label;
    std::string bytes;
    std::string filename;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"binary with NUL bytes", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0", 12), "a.txt", kExtractionFailed},
      {"empty file", "", "a.txt", kExtractionFailed},
      {"UTF-16 cut inside a character", std::string("\xFF\xFEM\0\xFC", 5), "a.txt", kExtractionFailed},
      {"unknown extension", "hello", "a.xyz", kUnsupportedFileType},
      {"more bytes than allowed", std::string(65, 'a'), "a.txt", kDocumentTooLarge},
      {"more characters than allowed", std::string(11, 'a'), "a.txt", kDocumentTextTooLong},
  };
  for (const auto& c : cases) {
    const ExtractionResult result = extract(c.bytes, c.filename, "", small);
    ASSERT_FALSE(result.ok()) << c.label;
    EXPECT_EQ(result.error().code, c.code) << c.label;
  }
}

TEST(ExtractionPlainText, TextLengthIsCountedInUtf16Units) {
  ExtractionLimits limits;
  limits.max_text_chars = 3;
  // One emoji is two UTF-16 units: "a" + emoji = 3 fits, a second "a" does not.
  EXPECT_TRUE(extract("a\xF0\x9F\x98\x80", "a.txt", "", limits).ok());
  // Two letters plus the emoji count 4 units against the cap of 3. The error context reports both
  // numbers as strings.
  const ExtractionResult over = extract("aa\xF0\x9F\x98\x80", "a.txt", "", limits);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().code, kDocumentTextTooLong);
  EXPECT_EQ(over.error().context.at("char_count"), "4");
  EXPECT_EQ(over.error().context.at("max_chars"), "3");
}

}  // namespace
}  // namespace veskor::backend::extraction
