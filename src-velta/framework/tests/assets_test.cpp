// The embedded asset table: perfect-hash layout, lookup, decompression,
// listing and the CSP hash sources handed out per page.
#include <algorithm>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velta/asset_table_builder.hpp"
#include "velta/assets.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the characters' bytes as they are, embedded NULs included.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

velta::AssetSource compressed(std::string path, std::string_view content) {
  // Stores content as the table does, Brotli-compressed at text quality.
  return {std::move(path), velta::brotli_compress(bytes_of(content), velta::kBrotliTextQuality)};
}

// Distinct keys "/assets/chunk-0.js" up to chunk-(n-1); n = 3 gives chunk-0, chunk-1 and chunk-2.
std::vector<std::string> asset_paths(std::size_t n) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < n; ++i) paths.push_back("/assets/chunk-" + std::to_string(i) + ".js");
  return paths;
}

// ---- perfect hash --------------------------------------------------------

class PerfectHashSizes : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PerfectHashSizes, PlacesEveryKeyInASlotOfItsOwnAndLookupFindsIt) {
  const std::vector<std::string> owned = asset_paths(GetParam());
  const std::vector<std::string_view> keys(owned.begin(), owned.end());
  const velta::PerfectHashLayout layout = velta::build_perfect_hash(keys);

  // One displacement per bucket, rounded up: n keys fill ceil(n / kKeysPerBucket) buckets.
  EXPECT_EQ(layout.displacements.size(), (keys.size() + velta::kKeysPerBucket - 1) / velta::kKeysPerBucket);
  std::vector<std::size_t> slots = layout.slots;
  std::sort(slots.begin(), slots.end());
  std::vector<std::size_t> all(keys.size());
  std::iota(all.begin(), all.end(), 0);
  // Sorted slots equal 0..n-1, so the layout is a permutation: no two keys share a slot and no
  // slot is left empty.
  EXPECT_EQ(slots, all);

  const velta::PerfectHashIndex index{layout.key, layout.displacements};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    // Lookup with only the seed and displacements must give the builder's slot for each key.
    EXPECT_EQ(velta::perfect_hash_slot(index, keys.size(), keys[i]), layout.slots[i]) << keys[i];
  }

  // A second build of the same keys gives the same seed and displacements, so the layout is
  // deterministic.
  const velta::PerfectHashLayout again = velta::build_perfect_hash(keys);
  EXPECT_EQ(again.key, layout.key);
  EXPECT_EQ(again.displacements, layout.displacements);
}

// Sizes run from a single key up to 250.
INSTANTIATE_TEST_SUITE_P(TableSizes, PerfectHashSizes, ::testing::Values(1, 2, 5, 6, 11, 54, 60, 61, 250));

TEST(PerfectHash, EmptyKeySetGivesEmptyLayoutAndDuplicatesAreRefused) {
  // No keys produce no buckets.
  EXPECT_TRUE(velta::build_perfect_hash({}).displacements.empty());
  const std::vector<std::string_view> keys{"/a", "/b", "/a"};
  // A repeated key throws instead of building a table.
  EXPECT_THROW(velta::build_perfect_hash(keys), std::invalid_argument);
}

// ---- table and lookup ----------------------------------------------------

TEST(AssetTable, FindsEveryStoredPathAndNoNearMiss) {
  std::vector<velta::AssetSource> sources;
  // Each file's content is its own path.
  for (const std::string& path : asset_paths(60)) sources.push_back(compressed(path, path));
  const velta::OwnedAssetTable table(std::move(sources), {}, {});

  for (const std::string& path : asset_paths(60)) {
    const velta::AssetEntry* entry = velta::find_asset(table.data(), path);
    ASSERT_NE(entry, nullptr) << path;
    EXPECT_EQ(entry->path, path);
  }
  // The length argument keeps the trailing NUL, giving a 19-byte string that differs from a stored
  // path only by that byte.
  const std::string nul_suffixed("/assets/chunk-7.js\0", 19);
  // Misses include prefixes, a longer extension, case, a doubled slash, a missing slash and
  // chunk-60, one past the last stored index 59.
  for (std::string_view miss : std::vector<std::string_view>{"", "/", "assets/chunk-7.js", "/assets/chunk-7.j", "/assets/chunk-7.jsx",
                                "/assets/chunk-7.js/", "/ASSETS/chunk-7.js", "/assets/chunk-60.js", "//assets/chunk-7.js",
                                std::string_view(nul_suffixed)}) {
    EXPECT_EQ(velta::find_asset(table.data(), miss), nullptr) << miss;
  }
}

TEST(AssetTable, RefusesPathsWithoutLeadingSlashAndDuplicates) {
  // Every stored path must start with "/", and a duplicated path is refused too.
  EXPECT_THROW(velta::OwnedAssetTable({compressed("index.html", "x")}, {}, {}), std::invalid_argument);
  EXPECT_THROW(velta::OwnedAssetTable({compressed("/a", "x"), compressed("/a", "y")}, {}, {}), std::invalid_argument);
  // The same rule holds for the page keys of the CSP hash map, even with no assets.
  EXPECT_THROW(velta::OwnedAssetTable({}, {}, {{"index.html", {}}}), std::invalid_argument);
}

// ---- provider ------------------------------------------------------------

TEST(EmbeddedAssetProvider, GetDecompressesStoredFiles) {
  std::string binary(70000, '\0');
  // 70,000 bytes of a repeating non-text pattern, zero bytes included, to test binary data far
  // larger than the short text.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) % 251);
  const velta::OwnedAssetTable table({compressed("/index.html", "<!doctype html><div id=\"root\"></div>"),
                                      compressed("/empty.txt", ""), compressed("/blob.bin", binary)},
                                     {}, {});
  const velta::EmbeddedAssetProvider provider(table.data());
  provider.setup();

  struct Case {
    std::string_view path;
    std::string_view content;
  };
  for (const Case& c : {Case{"/index.html", "<!doctype html><div id=\"root\"></div>"}, Case{"/empty.txt", ""},
                        Case{"/blob.bin", binary}}) {
    const auto got = provider.get(c.path);
    ASSERT_TRUE(got.has_value()) << c.path;
    // An empty file is found and decompresses to zero bytes, unlike a missing path.
    EXPECT_EQ(*got, bytes_of(c.content)) << c.path;
  }
  EXPECT_FALSE(provider.get("/missing.js").has_value());

  // Every call decompresses into a buffer of its own.
  auto first = provider.get("/index.html");
  // Changing the returned bytes must leave later reads untouched.
  first->at(0) = 'X';
  EXPECT_EQ(provider.get("/index.html")->at(0), '<');
}

TEST(EmbeddedAssetProvider, DamagedStoredBytesAreNotFound) {
  const Bytes good = velta::brotli_compress(bytes_of(std::string(5000, 'a') + "tail"), velta::kBrotliTextQuality);
  // Dropping the last two bytes cuts the stream short; the trailing case adds one byte after a
  // complete stream.
  Bytes truncated(good.begin(), good.end() - 2);
  Bytes trailing = good;
  trailing.push_back(0x00);
  struct Case {
    std::string_view name;
    Bytes stored;
  };
  for (const Case& c : {Case{"garbage", bytes_of("not brotli at all, definitely")}, Case{"truncated", truncated},
                        Case{"trailing bytes", trailing}, Case{"nothing", {}}}) {
    const velta::OwnedAssetTable table({{"/x.js", c.stored}}, {}, {});
    // Each case builds its own table, so only the one damaged entry is stored.
    EXPECT_FALSE(velta::EmbeddedAssetProvider(table.data()).get("/x.js").has_value()) << c.name;
  }
}

TEST(EmbeddedAssetProvider, EmptyTableFindsNothingAndListsNothing) {
  const velta::OwnedAssetTable table({}, {}, {});
  const velta::EmbeddedAssetProvider provider(table.data());
  EXPECT_FALSE(provider.get("/index.html").has_value());
  EXPECT_TRUE(provider.list().empty());
  // No pages and no global hashes give no CSP sources.
  EXPECT_TRUE(provider.csp_hashes("/index.html").empty());
}

TEST(EmbeddedAssetProvider, ListsEveryEntryWithItsCompressedBytes) {
  std::vector<velta::AssetSource> sources;
  for (const std::string& path : asset_paths(12)) sources.push_back(compressed(path, "content of " + path));
  // Copied before the move so the stored bytes can be compared afterwards.
  const std::vector<velta::AssetSource> expected = sources;
  const velta::OwnedAssetTable table(std::move(sources), {}, {});
  const velta::EmbeddedAssetProvider provider(table.data());

  ASSERT_EQ(provider.list().size(), expected.size());
  for (const velta::AssetSource& source : expected) {
    const auto it = std::find_if(provider.list().begin(), provider.list().end(),
                                 [&](const velta::AssetEntry& e) { return e.path == source.path; });
    ASSERT_NE(it, provider.list().end()) << source.path;
    // list() exposes the bytes as stored, still compressed.
    EXPECT_TRUE(std::equal(it->compressed.begin(), it->compressed.end(), source.compressed.begin(),
                           source.compressed.end()));
  }
  // Table order is the slot order, so each listed entry is found where it is.
  for (std::size_t i = 0; i < provider.list().size(); ++i) {
    // Pointer equality: find_asset returns the very list entry, not a copy.
    EXPECT_EQ(velta::find_asset(table.data(), provider.list()[i].path), &provider.list()[i]);
  }
}

TEST(EmbeddedAssetProvider, CspHashesAreTheGlobalListThenThePagesOwn) {
  const std::vector<std::string> global{"'sha256-g1'", "'sha256-g2'"};
  const velta::OwnedAssetTable table({compressed("/index.html", "page")}, global,
                                     {{"/index.html", {}}, {"/other.html", {"'sha256-o1'"}}});
  const velta::EmbeddedAssetProvider provider(table.data());

  struct Case {
    std::string_view page;
    std::vector<std::string_view> sources;
  };
  for (const Case& c : {Case{"/index.html", {"'sha256-g1'", "'sha256-g2'"}},
                        Case{"/not-a-page.html", {"'sha256-g1'", "'sha256-g2'"}},
                        Case{"/other.html", {"'sha256-g1'", "'sha256-g2'", "'sha256-o1'"}}}) {
    std::vector<velta::CspHashSource> expected;
    // Every source here comes out as a script hash.
    for (std::string_view s : c.sources) expected.push_back({velta::CspHashKind::Script, s});
    EXPECT_EQ(provider.csp_hashes(c.page), expected) << c.page;
  }
}

TEST(Sha256Source, IsTheQuotedBase64DigestOfTheBytes) {
  // The result is the quoted 'sha256-…' form that CSP uses.
  EXPECT_EQ(velta::sha256_source(bytes_of("abc")), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  // Empty input still gives a full digest, not an empty string.
  EXPECT_EQ(velta::sha256_source({}), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // 53 = two quotes + 7 for "sha256-" + 44 base64 characters, which encode the 32-byte digest with
  // one '=' pad.
  EXPECT_EQ(velta::sha256_source(bytes_of("abc")).size(), 53u);
}

}  // namespace
