/*
 * Looks up and decodes entries of an AssetTableData. A path or page name is hashed to its one
 * possible slot, and the entry there is confirmed by comparing its key. Asset bytes are
 * Brotli-decompressed on each request. EmbeddedAssetProvider wraps a table with these lookups and
 * merges the global script hashes with a page's own hashes for the CSP header.
 */
#include "velta/assets.hpp"

#include <memory>

#include <brotli/decode.h>

namespace velta {

// The perfect hash maps every string, known or not, to some slot, so the stored path is compared
// to turn unknown paths into nullptr. The empty checks avoid a modulo by zero in
// perfect_hash_slot.
const AssetEntry* find_asset(const AssetTableData& table, std::string_view path) {
  if (table.entries.empty() || table.index.displacements.empty()) return nullptr;
  const AssetEntry& entry = table.entries[perfect_hash_slot(table.index, table.entries.size(), path)];
  return entry.path == path ? &entry : nullptr;
}

const PageHashEntry* find_page_hashes(const AssetTableData& table, std::string_view page) {
  if (table.pages.empty() || table.page_index.displacements.empty()) return nullptr;
  const PageHashEntry& entry = table.pages[perfect_hash_slot(table.page_index, table.pages.size(), page)];
  return entry.page == page ? &entry : nullptr;
}

// Decodes in a loop, giving the decoder no output buffer and draining its internal output after
// each step. All input is supplied in the first call, so a request for more input means the stream
// was cut short. Any decoder failure gives nothing.
std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t> out;
  out.reserve(compressed.size());
  const std::uint8_t* next_in = compressed.data();
  std::size_t available_in = compressed.size();
  for (;;) {
    // With no output room the decoder keeps its output for TakeOutput.
    std::size_t available_out = 0;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t size = 0;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &size);
      out.insert(out.end(), chunk, chunk + size);
    }
    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the stored value is damaged.
        if (available_in != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // truncated stream
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetProvider::get(std::string_view path) const {
  const AssetEntry* entry = find_asset(*table_, path);
  if (entry == nullptr) return std::nullopt;
  return brotli_decompress(entry->compressed);
}

// Global script hashes come first, then the page's own, and every one is tagged Script. The views
// point into the table, so they stay valid only while the table does.
std::vector<CspHashSource> EmbeddedAssetProvider::csp_hashes(std::string_view page) const {
  const PageHashEntry* own = find_page_hashes(*table_, page);
  std::vector<CspHashSource> out;
  out.reserve(table_->global_script_hashes.size() + (own ? own->hashes.size() : 0));
  for (std::string_view source : table_->global_script_hashes) out.push_back({CspHashKind::Script, source});
  if (own != nullptr) {
    for (std::string_view source : own->hashes) out.push_back({CspHashKind::Script, source});
  }
  return out;
}

}  // namespace velta
