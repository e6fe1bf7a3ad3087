#pragma once
// Perfect hashing for constant tables: a hash key plus one displacement pair
// per bucket places every key of a fixed key set in a slot of its own, so a
// lookup costs one hash and one comparison with the key stored in that slot.
//
// The runtime lookup and the build-time layout search share hash_key(), so a
// table laid out by the generator is read back with exactly the same function.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velta {

struct HashDisplacement {
  std::uint32_t d1 = 0;
  std::uint32_t d2 = 0;
  bool operator==(const HashDisplacement&) const = default;
};

// The index of one table: its hash key and one displacement pair per bucket.
struct PerfectHashIndex {
  std::uint64_t key = 0;
  std::span<const HashDisplacement> displacements;
};

// The three 32-bit values one key hashes to: a bucket selector and two
// values that, with the bucket's displacements, give the slot.
struct KeyHashes {
  std::uint32_t g = 0;
  std::uint32_t f1 = 0;
  std::uint32_t f2 = 0;
};

// Keyed SipHash of text (libsodium's 128-bit variant), split into three words.
KeyHashes hash_key(std::uint64_t key, std::string_view text);

// The slot of text in a table of table_size entries laid out with index.
// table_size must be at least 1 and index must hold at least one pair.
std::size_t perfect_hash_slot(const PerfectHashIndex& index, std::size_t table_size, std::string_view text);

// Average number of keys per bucket used by the layout search.
inline constexpr std::size_t kKeysPerBucket = 5;

// The layout found for a key set: slots[i] is the slot of keys[i]; the
// slots form a permutation of 0 .. keys.size()-1.
struct PerfectHashLayout {
  std::uint64_t key = 0;
  std::vector<HashDisplacement> displacements;
  std::vector<std::size_t> slots;
};

// Searches a layout for keys (deterministic: the same keys give the same
// layout). An empty key set gives an empty layout. Throws
// std::invalid_argument when a key occurs twice or the set is too large.
PerfectHashLayout build_perfect_hash(std::span<const std::string_view> keys);

}  // namespace velta
