/*
 * Builds the compressed asset table and the CSP hash lists that find_asset and find_page_hashes
 * read. Asset paths and page names are each laid out by build_perfect_hash, and the items are
 * moved into the slot order it picked. Views into the owned strings are then gathered into data_,
 * which the lookup side reads as a plain AssetTableData. Those views point into assets_, pages_
 * and global_hashes_, so they are built only after those vectors hold their final contents.
 */
#include "velta/asset_table_builder.hpp"

#include <array>
#include <stdexcept>

#include <brotli/encode.h>
#include <sodium.h>

namespace velta {
namespace {

bool has_suffix(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Keys must start with "/" because requested_key in the page protocol always produces keys that
// do, so a key without it could never be found. `what` names the kind of key in the message, as
// in: asset path "a.js" does not begin with "/".
void check_key(std::string_view key, std::string_view what) {
  if (key.empty() || key.front() != '/') {
    throw std::invalid_argument(std::string(what) + " \"" + std::string(key) + "\" does not begin with \"/\"");
  }
}

// Reorders items so that item i lands in slot slots[i].
template <typename T>
std::vector<T> place_in_slots(std::vector<T> items, const std::vector<std::size_t>& slots) {
  std::vector<T> placed(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) placed[slots[i]] = std::move(items[i]);
  return placed;
}

}  // namespace

// Compresses in one call into a buffer sized by the encoder's worst-case bound, then shrinks it to
// the size the encoder reports. A false return from the encoder becomes an exception instead of
// partial output.
std::vector<std::uint8_t> brotli_compress(std::span<const std::uint8_t> data, int quality) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()));
  if (out.empty()) out.resize(data.size() + 1024);  // the bound overflowed; let the encoder decide
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(), data.data(), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// The suffix match is case-sensitive: "logo.png" gets kBrotliPackedQuality, but "logo.PNG" falls
// through to kBrotliTextQuality.
int brotli_quality_for(std::string_view path) {
  for (std::string_view packed : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".woff", ".woff2"}) {
    if (has_suffix(path, packed)) return kBrotliPackedQuality;
  }
  return kBrotliTextQuality;
}

// Returns a CSP hash source with its quotes. The base64 buffer's length counts the terminating
// NUL, which is where the std::string copy stops; a 32-byte digest gives 44 base64 characters.
std::string sha256_source(std::span<const std::uint8_t> data) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), data.data(), data.size());
  std::array<char, sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)> text{};
  sodium_bin2base64(text.data(), text.size(), digest.data(), digest.size(), sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(text.data()) + "'";
}

// Duplicate or badly formed keys throw before assets_ or pages_ are filled. Both key lists are
// laid out while `keys` still views the caller's vectors.
OwnedAssetTable::OwnedAssetTable(std::vector<AssetSource> assets, std::vector<std::string> global_script_hashes,
                                 std::vector<PageHashSource> pages)
    : global_hashes_(std::move(global_script_hashes)) {
  std::vector<std::string_view> keys;
  for (const AssetSource& a : assets) {
    check_key(a.path, "asset path");
    keys.push_back(a.path);
  }
  PerfectHashLayout asset_layout = build_perfect_hash(keys);

  keys.clear();
  for (const PageHashSource& p : pages) {
    check_key(p.page, "page");
    keys.push_back(p.page);
  }
  PerfectHashLayout page_layout = build_perfect_hash(keys);

  // The string_views above die with the moves below; only the layouts remain.
  assets_ = place_in_slots(std::move(assets), asset_layout.slots);
  pages_ = place_in_slots(std::move(pages), page_layout.slots);
  asset_displacements_ = std::move(asset_layout.displacements);
  page_displacements_ = std::move(page_layout.displacements);

  for (const AssetSource& a : assets_) entries_.push_back({a.path, a.compressed});
  for (const std::string& h : global_hashes_) global_views_.push_back(h);
  // The reserve keeps page_hash_views_ from reallocating inside the loop. Each page entry holds a
  // view of page_hash_views_.back(), and a reallocation would leave the earlier views dangling.
  page_hash_views_.reserve(pages_.size());
  for (const PageHashSource& p : pages_) {
    page_hash_views_.emplace_back(p.hashes.begin(), p.hashes.end());
    page_entries_.push_back({p.page, page_hash_views_.back()});
  }

  // data_ is set last, once every vector it views has stopped growing.
  data_.entries = entries_;
  data_.index = {asset_layout.key, asset_displacements_};
  data_.global_script_hashes = global_views_;
  data_.pages = page_entries_;
  data_.page_index = {page_layout.key, page_displacements_};
}

}  // namespace velta
