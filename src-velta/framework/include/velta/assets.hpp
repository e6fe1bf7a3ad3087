#pragma once
// The embedded web interface: a constant table of Brotli-compressed files
// keyed by path, with a perfect-hash index, and the hash sources that the
// pages' content security policy admits.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "velta/csp.hpp"
#include "velta/perfect_hash.hpp"

namespace velta {

// One file: its path below the web interface's output folder with a leading
// "/", and its bytes as a plain Brotli stream.
struct AssetEntry {
  std::string_view path;
  std::span<const std::uint8_t> compressed;
};

// The hash sources of one page's own inline scripts and styles.
struct PageHashEntry {
  std::string_view page;
  std::span<const std::string_view> hashes;
};

// The whole table as constant data. entries and pages are stored in slot
// order of their perfect-hash index.
struct AssetTableData {
  std::span<const AssetEntry> entries;
  PerfectHashIndex index;
  // One "'sha256-<base64>'" source per script the framework injects into pages.
  std::span<const std::string_view> global_script_hashes;
  std::span<const PageHashEntry> pages;
  PerfectHashIndex page_index;
};

// The entry stored under path, or nullptr: one hash and one comparison.
const AssetEntry* find_asset(const AssetTableData& table, std::string_view path);

// The per-page hash entry of page, or nullptr.
const PageHashEntry* find_page_hashes(const AssetTableData& table, std::string_view page);

// Decompresses a plain Brotli stream into a new buffer whose initial capacity
// is the compressed length. Nothing on a corrupt, truncated or over-long stream.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed);

// Serves the table to the page protocol. Holds only a reference to the
// constant table, which must outlive it.
class EmbeddedAssetProvider {
 public:
  explicit EmbeddedAssetProvider(const AssetTableData& table) noexcept : table_(&table) {}

  // Called when the application starts; there is nothing to prepare.
  void setup() const noexcept {}

  // The decompressed bytes of path (with its leading "/"), decompressed anew
  // on every call; nothing when the path is not in the table or its stored
  // bytes do not decompress.
  std::optional<std::vector<std::uint8_t>> get(std::string_view path) const;

  // Every entry, in table order, with its still compressed bytes.
  std::span<const AssetEntry> list() const noexcept { return table_->entries; }

  // The global script hashes followed by the page's own hash sources (none
  // for a page without an entry); every item is marked as a script hash.
  std::vector<CspHashSource> csp_hashes(std::string_view page) const;

 private:
  const AssetTableData* table_;
};

}  // namespace velta
