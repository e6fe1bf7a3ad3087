#pragma once

// The real-world documents shared beside the checkout (never copied into it):
// $VESKOR_SHARED_DIR, else <repo>/../shared, else /work/shared.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace veskor::backend::testing {

inline std::filesystem::path shared_dir() {
  if (const char* env = std::getenv("VESKOR_SHARED_DIR"); env && *env) return env;
  const std::filesystem::path beside = std::filesystem::path(VESKOR_TESTDATA_DIR) / ".." / ".." / ".." / "shared";
  if (std::filesystem::exists(beside)) return beside.lexically_normal();
  return "/work/shared";
}

inline std::filesystem::path shared_documents_dir() { return shared_dir() / "testdata" / "documents"; }

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The shared documents of one folder ("docx", "odt", ...), or of every
// format folder when `folder` is empty, as paths relative to the documents dir.
inline std::vector<std::string> shared_documents(const std::string& folder = "") {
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

}  // namespace veskor::backend::testing
