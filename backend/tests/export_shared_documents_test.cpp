// Every document of the shared test set goes through upload, a word of it
// confirmed by hand, anonymization and export in each format the document
// offers: no export may answer "verified" while the file still holds that
// word.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "export/export_format.hpp"
#include "extraction/extract.hpp"
#include "support/documents_api.hpp"
#include "support/export_leak_rows.hpp"
#include "support/zip_fixtures.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::api {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using leaks::lower;
using leaks::without_tags;

// VESKOR_SHARED_DIR, else the folder beside the checkout, else /work/shared.
fs::path shared_documents() {
  if (const char* dir = std::getenv("VESKOR_SHARED_DIR"); dir && *dir) return fs::path(dir) / "testdata/documents";
  const fs::path beside = fs::path(VESKOR_TESTDATA_DIR).parent_path().parent_path().parent_path() / "shared";
  if (fs::exists(beside / "testdata/documents")) return beside / "testdata/documents";
  return "/work/shared/testdata/documents";
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}


// The most frequent ASCII word of at least six letters (the first on a tie).
std::string chosen_word(const std::string& text) {
  std::map<std::string, int> counts;
  std::vector<std::string> order;
  std::string word;
  auto flush = [&] {
    if (word.size() >= 6 && counts[word]++ == 0) order.push_back(word);
    word.clear();
  };
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const unsigned char c = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
    if (std::isalpha(c)) {
      word.push_back(static_cast<char>(c));
    } else {
      // A word glued to other letters or digits is not one.
      if (c >= 0x80 || std::isdigit(c) || c == '_') {
        word.clear();
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) >= 0x80 ||
                                       std::isalnum(static_cast<unsigned char>(text[i + 1])))) {
          ++i;
        }
        continue;
      }
      flush();
    }
  }
  std::string best;
  int most = 0;
  for (const std::string& w : order) {
    if (counts[w] > most) {
      most = counts[w];
      best = w;
    }
  }
  return best;
}


// The quoted attribute values of XML text, one per line.
std::string attribute_values(const std::string& xml) {
  std::string out;
  for (std::size_t at = xml.find("=\""); at != std::string::npos; at = xml.find("=\"", at + 2)) {
    const std::size_t end = xml.find('"', at + 2);
    if (end == std::string::npos) break;
    out += xml.substr(at + 2, end - at - 2) + "\n";
  }
  return out;
}

// What a reader of the exported file could see: its bytes (not for
// packages), its text as extraction reads it, and for packages the text and
// attribute values of their parts.
std::string readable(const std::string& file, const std::string& format) {
  const bool package = format == "docx" || format == "odt" || format == "xlsx";
  // A package's own bytes are compressed and name its entries: not text.
  std::string out = package ? std::string() : file;
  const auto read = extraction::extract(file, "export." + format, "");
  if (read.ok()) out += "\n" + read.document().text;
  if (package) {
    for (const char* name : {"word/document.xml", "word/header1.xml", "word/footer1.xml", "word/comments.xml",
                             "word/footnotes.xml", "docProps/core.xml", "docProps/app.xml", "content.xml",
                             "styles.xml", "meta.xml", "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
      const std::string entry = testing::zip_entry(file, name);
      out += "\n" + without_tags(entry) + "\n" + attribute_values(entry);
    }
  }
  return lower(out);
}

bool is_word_char_at(const std::string& text, std::size_t at) {
  if (at >= text.size()) return false;
  const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  return c < 0x110000 && g_unichar_isalnum(c);
}

bool is_word_char_before(const std::string& text, std::size_t at) {
  if (at == 0) return false;
  const char* before = g_utf8_find_prev_char(text.data(), text.data() + at);
  if (!before) return false;
  const gunichar c = g_utf8_get_char_validated(before, static_cast<gssize>(text.data() + at - before));
  return c < 0x110000 && g_unichar_isalnum(c);
}

// Whether the lower-case word stands in the lower-case text as a whole word.
bool holds_word(const std::string& text, const std::string& word) {
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    if (!is_word_char_before(text, at) && !is_word_char_at(text, at + word.size())) return true;
  }
  return false;
}

class SharedDocuments : public testing::DocumentsApi {};

TEST_F(SharedDocuments, NoExportHoldsAConfirmedWordWhileAnsweringVerified) {
  const fs::path root = shared_documents();
  if (!fs::exists(root / "manifest.tsv")) GTEST_SKIP() << "no shared documents at " << root;
  std::ifstream manifest(root / "manifest.tsv");
  std::string line;
  std::getline(manifest, line);  // header
  int exported = 0;
  while (std::getline(manifest, line)) {
    const std::string relative = line.substr(0, line.find('\t'));
    const fs::path path = root / relative;
    if (!fs::is_regular_file(path) || fs::file_size(path) > 4 * 1024 * 1024) continue;
    SCOPED_TRACE(relative);
    const auto res = upload(path.filename().string(), "", read_file(path));
    if (!res || res->status != 201) continue;  // a document the readers refuse has nothing to export
    const Json doc = Json::parse(res->body);
    const std::string id = doc["id"];
    const std::string text = doc["text"];
    const std::string word = chosen_word(text);
    if (word.empty()) continue;
    std::size_t at = std::string::npos;
    for (std::size_t from = text.find(word); from != std::string::npos; from = text.find(word, from + 1)) {
      const bool left = from == 0 || !std::isalnum(static_cast<unsigned char>(text[from - 1]));
      const std::size_t end = from + word.size();
      const bool right = end >= text.size() || !std::isalnum(static_cast<unsigned char>(text[end]));
      if (left && right) {
        at = from;
        break;
      }
    }
    if (at == std::string::npos) continue;
    const std::size_t start = util::utf16_length(text.substr(0, at));
    body_of(post("/api/documents/" + id + "/detections",
                 {{"start", start}, {"end", start + word.size()}, {"text", word}, {"pii_type", "OTHER"}}),
            201);
    body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200);
    for (const char* format : {"txt", "docx", "pdf", "eml", "csv", "rtf", "odt", "xlsx"}) {
      const auto parsed = exporting::parse_export_format(format);
      if (!exporting::format_available(*parsed, doc["mime_type"].get<std::string>())) continue;
      const auto quality = get("/api/documents/" + id + "/export-quality?format=" + format);
      ASSERT_TRUE(quality);
      if (quality->status != 200) continue;  // refused (such as text recognition): nothing is exported
      const std::string status = Json::parse(quality->body)["status"];
      const auto file = get("/api/documents/" + id + "/export?format=" + format + "&confirm_unverified=true");
      ASSERT_TRUE(file);
      if (file->status != 200) continue;
      ++exported;
      const bool holds = holds_word(readable(file->body, format), lower(word));
      if (status == "verified") {
        EXPECT_FALSE(holds) << format << ": verified, but the file holds \"" << word << "\"";
      }
    }
  }
  EXPECT_GT(exported, 0);
}

}  // namespace
}  // namespace veskor::backend::api
