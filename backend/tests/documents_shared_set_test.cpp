// Every shared real-world document (all formats) goes the user's way through
// the API: upload, detection, a word of its text marked by hand (confirmed),
// anonymization, and an export in each format the document offers; every
// export is uploaded again. Nothing may crash; each file is accepted or
// refused with the right code; no export holds the marked word; and an
// export answers "verified" only when it holds none.
//
// Known failures that belong to other work are listed, with their reason, in
// shared_documents_expected_failures.tsv next to this file; every other
// document must pass every check.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/export_format.hpp"
#include "support/documents_api.hpp"
#include "support/shared_documents.hpp"
#include "support/sse_client.hpp"
#include "support/zip_fixtures.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::api {
namespace {

using Json = nlohmann::json;

// Files of the shared set that must be refused, and with which code.
const std::map<std::string, std::string> kRefusals = {
    {"docx/tika-testWORD_protected_passtika.docx", "PASSWORD_PROTECTED"},
    {"odt/tika-testODTEncrypted.odt", "PASSWORD_PROTECTED"},
    {"odt/tika-testODTnotaZipFile.odt", "EXTRACTION_FAILED"},
    {"docx/tika-testWORD_truncated.docx", "EXTRACTION_FAILED"},  // cut off inside its ZIP directory
    // Two RTF documents joined by a line of plain text: the first closing brace
    // ends the document, and what follows it is not RTF.
    {"rtf/striprtf-encoding.rtf", "EXTRACTION_FAILED"},
};

constexpr exporting::ExportFormat kFormats[] = {
    exporting::ExportFormat::Txt, exporting::ExportFormat::Docx, exporting::ExportFormat::Pdf,
    exporting::ExportFormat::Eml, exporting::ExportFormat::Csv,  exporting::ExportFormat::Rtf,
    exporting::ExportFormat::Odt, exporting::ExportFormat::Xlsx};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool ascii_letter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool word_byte(char c) { return ascii_letter(c) || std::isdigit(static_cast<unsigned char>(c)) || (c & 0x80); }

// Whole-word occurrences of `word` in `text`, case folded (ASCII).
std::size_t count_word(const std::string& text, const std::string& word) {
  const std::string haystack = lower(text);
  const std::string needle = lower(word);
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
    const bool left = at == 0 || !word_byte(haystack[at - 1]);
    const bool right = at + needle.size() >= haystack.size() || !word_byte(haystack[at + needle.size()]);
    if (left && right) ++count;
  }
  return count;
}

// How often each word (a run of word bytes) stands in the text, case folded
// (ASCII): a word picked from the text stands whole exactly where a run
// equals it, so this counts as count_word does, in one pass.
std::map<std::string, std::size_t> word_counts(const std::string& text) {
  std::map<std::string, std::size_t> counts;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && word_byte(text[j])) ++j;
    if (j == i) { ++i; continue; }
    ++counts[lower(text.substr(i, j - i))];
    i = j;
  }
  return counts;
}

// The word to mark: the first word of ASCII letters (five or more, else
// four) that stands once in the text, so the finding covers every copy; else
// the first word of any script that stands once; else the first word of four
// letters or more. A word that ends in a colon is a label the reader made up
// (an e-mail's "Subject:") and is passed over.
std::size_t pick_word(const std::string& text, std::string& word) {
  const auto first = [&](const auto& fits) {
    for (std::size_t i = 0; i < text.size();) {
      std::size_t j = i;
      while (j < text.size() && word_byte(text[j])) ++j;
      if (j == i) { ++i; continue; }
      const std::string candidate = text.substr(i, j - i);
      const bool label = j < text.size() && text[j] == ':';
      if (!label && fits(candidate)) {
        word = candidate;
        return i;
      }
      i = j;
    }
    return std::string::npos;
  };
  const std::map<std::string, std::size_t> counts = word_counts(text);
  const auto once = [&](const std::string& w) { return counts.at(lower(w)) == 1; };
  const auto letters = [](const std::string& w) { return std::all_of(w.begin(), w.end(), ascii_letter); };
  for (std::size_t min : {5u, 4u}) {
    const std::size_t at = first([&](const std::string& w) { return letters(w) && w.size() >= min && once(w); });
    if (at != std::string::npos) return at;
  }
  const std::size_t at = first([&](const std::string& w) { return w.size() >= 3 && once(w); });
  if (at != std::string::npos) return at;
  return first([&](const std::string& w) { return letters(w) && w.size() >= 4; });
}

// The text of a ZIP package's XML entries (character data between tags),
// for what the package holds beyond what the reader extracts.
std::string package_text(const std::string& bytes) {
  std::string out;
  for (const char* name : {"word/document.xml", "content.xml", "styles.xml", "meta.xml", "docProps/core.xml",
                           "docProps/app.xml", "xl/sharedStrings.xml", "xl/workbook.xml"}) {
    out += testing::zip_entry(bytes, name);
    out += '\n';
  }
  std::string text;
  bool in_tag = false;
  for (char c : out) {
    if (c == '<') { in_tag = true; text += ' '; }
    else if (c == '>') in_tag = false;
    else if (!in_tag) text += c;
  }
  return text;
}

struct ExpectedFailure {
  std::string check;
  std::string reason;
};

// file -> check ("accepted", "export:<format>", "reopen:<format>", "leak:<format>",
// "verified:<format>") -> reason
std::map<std::string, std::map<std::string, std::string>> expected_failures() {
  std::map<std::string, std::map<std::string, std::string>> out;
  // The checkout root is two levels above the test data directory.
  const auto path = std::filesystem::path(VESKOR_TESTDATA_DIR).parent_path().parent_path() / "backend" / "tests" /
                    "shared_documents_expected_failures.tsv";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the expected failures at " + path.string());
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string file, check, reason;
    std::getline(fields, file, '\t');
    std::getline(fields, check, '\t');
    std::getline(fields, reason);
    out[file][check] = reason;
  }
  return out;
}

class SharedDocumentSet : public testing::DocumentsApi {
 protected:
  // Records a failed check unless the list expects it.
  void check(bool ok, const std::string& file, const std::string& what, const std::string& detail) {
    const auto listed = failures_.find(file);
    const bool expected = listed != failures_.end() && listed->second.count(what);
    if (ok) {
      if (expected) std::cout << "[expected failure now passes] " << file << " " << what << "\n";
      return;
    }
    if (expected) {
      std::cout << "[expected failure] " << file << " " << what << ": " << listed->second.at(what) << "\n";
      return;
    }
    ADD_FAILURE() << file << " " << what << ": " << detail;
  }

  std::map<std::string, std::map<std::string, std::string>> failures_ = expected_failures();
};

TEST_F(SharedDocumentSet, EveryDocumentGoesThroughAndNoExportKeepsTheMarkedWord) {
  const auto files = testing::shared_document_names();
  ASSERT_GT(files.size(), 100u) << "shared documents missing under " << testing::shared_documents_dir();
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::string bytes = testing::file_bytes(testing::shared_documents_dir() / file);
    const std::string filename = std::filesystem::path(file).filename().string();
    const auto res = upload(filename, "application/octet-stream", bytes);
    ASSERT_TRUE(res) << "the backend stopped answering";
    const Json doc = Json::parse(res->body, nullptr, false);
    const auto refusal = kRefusals.find(file);
    if (refusal != kRefusals.end()) {
      const std::string code = doc.is_object() ? doc.value("error_code", "") : "";
      check(res->status != 201 && code == refusal->second, file, "accepted",
            "expected " + refusal->second + ", got " + std::to_string(res->status) + " " + code);
      continue;
    }
    check(res->status == 201, file, "accepted", std::to_string(res->status) + " " + res->body.substr(0, 300));
    if (res->status != 201) continue;
    const std::string id = doc["id"];
    const std::string text = doc["text"];
    const std::string mime = doc.value("mime_type", "");

    const auto run = testing::stream_request(client_, "POST", "/api/documents/" + id + "/detect", auth_);
    EXPECT_EQ(run.status, 200);

    std::string word;
    const std::size_t at = pick_word(text, word);
    if (at == std::string::npos) {
      std::cout << "[no word to mark] " << file << "\n";
      continue;
    }
    const std::size_t start = util::utf16_length(std::string_view(text).substr(0, at));
    const auto marked = post("/api/documents/" + id + "/detections",
                             {{"start", start}, {"end", start + util::utf16_length(word)}, {"text", word},
                              {"pii_type", "PERSON"}});
    ASSERT_TRUE(marked);
    ASSERT_EQ(marked->status, 201) << marked->body;
    const auto anonymized = post("/api/documents/" + id + "/anonymize", Json::object());
    ASSERT_TRUE(anonymized);
    ASSERT_EQ(anonymized->status, 200) << anonymized->body;

    for (exporting::ExportFormat format : kFormats) {
      if (!exporting::format_available(format, mime)) continue;
      const std::string name(exporting::format_word(format));
      const auto quality = get("/api/documents/" + id + "/export-quality?format=" + name);
      ASSERT_TRUE(quality) << "the backend stopped answering";
      const auto exported = get("/api/documents/" + id + "/export?format=" + name + "&confirm_unverified=true");
      ASSERT_TRUE(exported) << "the backend stopped answering";
      check(exported->status == 200 && quality->status == 200, file, "export:" + name,
            std::to_string(exported->status) + " " + exported->body.substr(0, 300));
      if (exported->status != 200 || quality->status != 200) continue;
      const bool verified = Json::parse(quality->body, nullptr, false).value("status", "") == "verified";

      const auto reopened = upload("export." + name, "application/octet-stream", exported->body);
      ASSERT_TRUE(reopened) << "the backend stopped answering";
      check(reopened->status == 201, file, "reopen:" + name,
            std::to_string(reopened->status) + " " + reopened->body.substr(0, 300));
      std::string held = reopened->status == 201 ? Json::parse(reopened->body).value("text", "") : "";
      if (format == exporting::ExportFormat::Docx || format == exporting::ExportFormat::Odt ||
          format == exporting::ExportFormat::Xlsx) {
        held += "\n" + package_text(exported->body);
      } else if (format != exporting::ExportFormat::Pdf) {
        held += "\n" + exported->body;
      }
      // A placeholder's label ("[EMAIL_1]") is not the marked word, even when they are spelt alike.
      held = std::regex_replace(held, std::regex(R"(\[[A-Z][A-Z0-9_]*_[0-9]+\])"), " ");
      const bool leaks = count_word(held, word) > 0;
      const std::string copies = " (it stands " + std::to_string(count_word(text, word)) + " times in the text)";
      check(!leaks, file, "leak:" + name,
            "the export still holds \"" + word + "\"" + (verified ? " and answers verified" : "") + copies);
      check(!(leaks && verified), file, "verified:" + name, "answers verified while holding \"" + word + "\"" + copies);
    }
  }
  // The backend is still there after everything.
  EXPECT_EQ(get("/api/health")->status, 200);
}

}  // namespace
}  // namespace veskor::backend::api
