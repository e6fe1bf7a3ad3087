#pragma once

// The real documents beside the checkout (shared/testdata/documents): where
// they are, their list by format, and how much of an expected text a reader
// got.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace veskor::backend::testing {

// VESKOR_SHARED_DIR, else shared/ beside the checkout, else /work/shared.
inline std::filesystem::path shared_dir() {
  if (const char* env = std::getenv("VESKOR_SHARED_DIR"); env && *env) return env;
  const auto repo = std::filesystem::path(VESKOR_TESTDATA_DIR).parent_path().parent_path();
  if (std::filesystem::is_directory(repo.parent_path() / "shared")) return repo.parent_path() / "shared";
  return "/work/shared";
}

inline std::filesystem::path shared_documents_dir() { return shared_dir() / "testdata" / "documents"; }

inline std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream buffer;
  buffer << file.rdbuf();
  return buffer.str();
}

inline std::string file_bytes(const std::filesystem::path& path) { return read_bytes(path); }

// The shared documents of one folder ("docx", "odt", ...), or of every
// format folder when `folder` is empty, as paths relative to the documents dir.
inline std::vector<std::string> shared_document_names(const std::string& folder = "") {
  std::vector<std::string> out;
  const auto root = shared_documents_dir();
  if (!std::filesystem::exists(root)) return out;
  for (const auto& dir : std::filesystem::directory_iterator(root)) {
    if (!dir.is_directory() || dir.path().filename() == "expected") continue;
    if (!folder.empty() && dir.path().filename() != folder) continue;
    for (const auto& file : std::filesystem::directory_iterator(dir.path())) {
      if (file.is_regular_file()) out.push_back(std::filesystem::relative(file.path(), root).string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The documents in one format's folder, sorted by name.
inline std::vector<std::filesystem::path> shared_documents(const std::string& format) {
  std::vector<std::filesystem::path> out;
  const auto dir = shared_documents_dir() / format;
  if (!std::filesystem::is_directory(dir)) return out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

// The expected text the manifest names for a document ("rtf/x.rtf"), if any.
inline std::string expected_text_of(const std::string& relative) {
  std::ifstream manifest(shared_documents_dir() / "manifest.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.rfind(relative + "\t", 0) != 0) continue;
    const std::string expected = line.substr(line.rfind('\t') + 1);
    return expected.empty() ? std::string() : read_bytes(shared_documents_dir() / expected);
  }
  return {};
}

// Tokens: runs between white space and '|' (the cell separator of the
// expected texts), without directional marks (U+202A-U+202E, U+2066-U+2069)
// that pdftotext puts around right-to-left runs.
inline std::map<std::string, int> token_counts(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (i + 2 < text.size() && b(0) == 0xE2 &&
        ((b(1) == 0x80 && b(2) >= 0xAA && b(2) <= 0xAE) || (b(1) == 0x81 && b(2) >= 0xA6 && b(2) <= 0xA9))) {
      i += 2;
      continue;
    }
    plain += text[i] == '|' ? ' ' : text[i];
  }
  std::map<std::string, int> counts;
  std::istringstream words(plain);
  std::string word;
  while (words >> word) ++counts[word];
  return counts;
}

// The share of the expected text's tokens that the extracted text holds,
// counted with repetition, or each distinct token once (for PDFs, whose
// reader reads text drawn over itself once); 1 for an empty expectation.
inline double token_recall(const std::string& expected, const std::string& extracted, bool distinct = false) {
  const auto want = token_counts(expected);
  const auto have = token_counts(extracted);
  long total = 0;
  long found = 0;
  for (const auto& [token, count] : want) {
    const int wanted = distinct ? 1 : count;
    total += wanted;
    const auto it = have.find(token);
    if (it != have.end()) found += std::min(wanted, it->second);
  }
  return total == 0 ? 1.0 : static_cast<double>(found) / static_cast<double>(total);
}

}  // namespace veskor::backend::testing
