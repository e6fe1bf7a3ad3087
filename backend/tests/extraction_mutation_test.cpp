/*
 * Tests that feed seeded random damage of small valid inputs to extract and decompress_rtf.
 * mutations_of makes the damaged copies. The first test requires each copy to yield valid UTF-8
 * text or one of six known error codes. The second requires any decompressed output to stay within
 * its cap.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "extraction/compressed_rtf.hpp"
#include "extraction/extract.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

// Damaged copies of small valid inputs, for the formats this code parses by
// hand: every copy must give valid UTF-8 text or one of the known error codes.
std::vector<std::string> mutations_of(const std::string& source, int count, unsigned seed) {
  // A fixed seed makes every run produce the same copies, so a failure can be reproduced.
  std::mt19937 random(seed);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    std::string copy = source;
    // One to four edits per copy. Editing stops once the copy is empty, since random() %
    // copy.size() would then divide by zero.
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !copy.empty(); ++e) {
      const std::size_t at = random() % copy.size();
      switch (random() % 4) {
        case 0: copy[at] = static_cast<char>(random() & 0xFF); break;
        // erase clamps a count that runs past the end, so it removes 1 to 8 bytes, or fewer at the
        // tail.
        case 1: copy.erase(at, 1 + random() % 8); break;
        // Inserts one of ten characters that carry syntax in RTF, HTML or character references.
        case 2: copy.insert(at, 1, "{}\\'u;<>&#"[random() % 10]); break;
        // at is always below the size, so truncation shortens the copy by at least one byte.
        default: copy.resize(at); break;
      }
    }
    out.push_back(std::move(copy));
  }
  return out;
}

TEST(ExtractionMutation, DamagedInputsGiveTextOrAKnownErrorCode) {
  // The six error codes a damaged input may fail with; any other code fails the test.
  const std::set<std::string> known = {kExtractionFailed, kUnsupportedFileType, kDocumentTooLarge,
                                       kDocumentTextTooLong, kPasswordProtected, kScannedDocument};
  const std::vector<std::pair<std::string, std::string>> sources = {
      {"a.rtf",
       "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 A;}{\\f1\\fcharset204 B;}}{\\*\\gen x}\\uc1 M\\u252?ller "
       "\\f1\\'cf\\f0\\'fc{\\pict\\bin3 {}}\\par\\trowd X\\cell\\row\\u-10179?\\u-8704?}"},
      {"a.eml",
       "From: =?UTF-8?B?SsO2cmc=?= <a@b.c>\r\nSubject: x\r\nContent-Type: multipart/alternative; boundary=q\r\n\r\n"
       "--q\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>A&amp;B&#252;<script>x</script><td>1</td></p>\r\n--q--\r\n"},
      {"a.txt", "M\xFCller \x80 Stra\xDF" "e\r\nZeile"},
      {"b.txt", std::string("\xFF\xFE" "M\0\xFC\0l\0\x3D\xD8\x00\xDE", 12)},
  };
  // Each source gets its own seed, 1 to 4, and 2000 damaged copies.
  unsigned seed = 1;
  for (const auto& [filename, source] : sources) {
    for (const std::string& bytes : mutations_of(source, 2000, seed++)) {
      const ExtractionResult result = extract(bytes, filename, "");
      if (result.ok()) {
        EXPECT_TRUE(util::is_valid_utf8(result.document().text)) << filename;
      } else {
        EXPECT_TRUE(known.count(result.error().code)) << filename << ": " << result.error().code;
      }
    }
  }
}

// With a cap of 64 bytes, any output that is produced must fit, whatever the damage.
TEST(ExtractionMutation, DamagedCompressedBodiesStayWithinTheirCap) {
  // "LZFu" header, then control bytes mixing literals and dictionary references.
  const std::string body = std::string("\x1e\x00\x00\x00\x40\x00\x00\x00LZFu\x00\x00\x00\x00", 16) +
                           std::string("\x01\x00\x09 Hallo\x80\x0d\xf0 ok\x00\x00\x00", 18);
  for (const std::string& bytes : mutations_of(body, 5000, 99)) {
    const auto out = decompress_rtf(bytes, 64);
    if (out) {
      EXPECT_LE(out->size(), 64u);
    }
  }
}

}  // namespace
}  // namespace veskor::backend::extraction
