#pragma once

// Byte checks of a data directory: which of its files still hold a value.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::testing {

// Every file under `dir` (the database, its journal, anything else) that
// holds `needle` byte for byte.
inline std::vector<std::string> files_holding(const std::filesystem::path& dir, std::string_view needle) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::recursive_directory_iterator(dir)) {
    if (!item.is_regular_file()) continue;
    std::ifstream in(item.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.find(needle) != std::string::npos) found.push_back(item.path().string());
  }
  return found;
}

}  // namespace veskor::backend::testing
