// The generated table holds exactly the files of the built web interface and
// the hash sources of the page scripts, and gives every file back unchanged.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velta/asset_table_builder.hpp"
#include "velta/embedded_assets.hpp"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps bytes unchanged for comparison with the table; a missing file yields an empty
// vector.
std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Empty text gives no parts, "a|b" gives {"a","b"}, a trailing separator adds no empty part ("a|"
// gives {"a"}), but a leading one does ("|a" gives {"","a"}).
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  while (!text.empty()) {
    const std::size_t end = text.find(separator);
    parts.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

TEST(EmbeddedAssetTable, HoldsTheHashSourceOfEveryPageScriptInOrder) {
  const velta::AssetTableData& table = velta::embedded_asset_table();
  // VESKOR_PAGE_SCRIPTS lists script paths separated by '|', and the table's hashes must match
  // them position by position.
  const std::vector<std::string> scripts = split(VESKOR_PAGE_SCRIPTS, '|');
  ASSERT_EQ(table.global_script_hashes.size(), scripts.size());
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    SCOPED_TRACE(scripts[i]);
    EXPECT_EQ(table.global_script_hashes[i], velta::sha256_source(read_file(scripts[i])));
    EXPECT_EQ(table.global_script_hashes[i].size(), 53u);
  }
}

#ifdef VESKOR_FRONTEND_DIST

// Keys are "/" plus the path relative to dist with forward slashes, so dist/assets/app.js is
// looked up as /assets/app.js. Comparing the sorted key lists afterwards shows the table holds no
// file beyond those on disk.
TEST(EmbeddedAssetTable, GivesBackEveryBuiltFileUnchanged) {
  const fs::path dist = VESKOR_FRONTEND_DIST;
  std::vector<std::string> expected_keys;
  const velta::EmbeddedAssetProvider provider(velta::embedded_asset_table());
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    const std::string key = "/" + fs::relative(entry.path(), dist).generic_string();
    expected_keys.push_back(key);
    SCOPED_TRACE(key);
    const auto bytes = provider.get(key);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, read_file(entry.path()));
  }
  std::vector<std::string> stored_keys;
  for (const velta::AssetEntry& entry : provider.list()) stored_keys.emplace_back(entry.path);
  std::sort(expected_keys.begin(), expected_keys.end());
  std::sort(stored_keys.begin(), stored_keys.end());
  EXPECT_EQ(stored_keys, expected_keys);
}

TEST(EmbeddedAssetTable, TheStartPageHasAnEmptyOwnHashList) {
  const velta::AssetTableData& table = velta::embedded_asset_table();
  // Returns null when the page has no entry, hence the assertion before dereferencing.
  const velta::PageHashEntry* page = velta::find_page_hashes(table, "/index.html");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->hashes.empty());
}

#else

TEST(EmbeddedAssetTable, IsEmptyWithoutABuiltWebInterface) {
  const velta::EmbeddedAssetProvider provider(velta::embedded_asset_table());
  EXPECT_TRUE(provider.list().empty());
  EXPECT_FALSE(provider.get("/index.html").has_value());
  // With no pages stored, a page's CSP hash list is just the table's global script hashes.
  EXPECT_EQ(provider.csp_hashes("/index.html").size(), velta::embedded_asset_table().global_script_hashes.size());
}

#endif

}  // namespace
