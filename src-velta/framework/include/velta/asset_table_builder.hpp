#pragma once
// Builds asset tables in memory: used by the build-time generator, which
// writes such a table out as constant data, and by tests.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "velta/assets.hpp"

namespace velta {

// Brotli quality for text files, and for files that are compressed already.
inline constexpr int kBrotliTextQuality = 11;
inline constexpr int kBrotliPackedQuality = 5;

// A plain Brotli stream of data. Throws std::runtime_error on failure.
std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> data, int quality);

// The quality used for a file: lower for already compressed formats (PNG,
// fonts, other image formats), the highest for everything else.
int brotli_quality_for(std::string_view path);

// The content security policy source of data: "'sha256-" + base64 of its
// SHA-256 digest + "'", 53 characters.
std::string sha256_source(std::span<const std::uint8_t> data);

struct AssetSource {
  std::string path;  // with its leading "/"
  std::vector<std::uint8_t> compressed;
};

struct PageHashSource {
  std::string page;
  std::vector<std::string> hashes;
};

// An asset table that owns its bytes and exposes them as AssetTableData.
// Entries and pages are stored in the slot order of their perfect-hash
// index. Not copyable or movable: the view points into the object itself.
class OwnedAssetTable {
 public:
  // Throws std::invalid_argument for a path or page without a leading "/" or
  // one given twice.
  OwnedAssetTable(std::vector<AssetSource> assets, std::vector<std::string> global_script_hashes,
                  std::vector<PageHashSource> pages);
  OwnedAssetTable(const OwnedAssetTable&) = delete;
  OwnedAssetTable& operator=(const OwnedAssetTable&) = delete;

  const AssetTableData& data() const noexcept { return data_; }

 private:
  std::vector<AssetSource> assets_;
  std::vector<std::string> global_hashes_;
  std::vector<PageHashSource> pages_;
  std::vector<std::vector<std::string_view>> page_hash_views_;
  std::vector<HashDisplacement> asset_displacements_;
  std::vector<HashDisplacement> page_displacements_;
  std::vector<AssetEntry> entries_;
  std::vector<std::string_view> global_views_;
  std::vector<PageHashEntry> page_entries_;
  AssetTableData data_;
};

}  // namespace velta
