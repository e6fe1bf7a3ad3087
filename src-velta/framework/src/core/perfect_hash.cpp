/*
 * Builds and queries a minimal perfect hash over a fixed set of strings, giving each of n keys its
 * own slot in 0..n-1. Keys are SipHash-hashed under a 64-bit key into three 32-bit words. One word
 * picks a bucket, and each bucket stores a displacement pair that, combined with the other two
 * words, sends its members to free slots. Building searches candidate hash keys and displacements,
 * while a lookup is one hash, one displacement read and one modulo.
 */
#include "velta/perfect_hash.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

#include <sodium.h>

namespace velta {
namespace {

std::uint32_t load_le32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void store_le64(std::uint64_t v, unsigned char* p) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The slot is (f1 + d1·f2 + d2) mod n. Example: f1 = 7, f2 = 3, d = {1, 2} and n = 5 give 12 mod 5
// = 2.
std::size_t slot_for(const KeyHashes& h, const HashDisplacement& d, std::size_t n) {
  // All terms stay below 2^63 for tables of fewer than 2^31 entries.
  const std::uint64_t mixed = std::uint64_t{h.f1} + std::uint64_t{d.d1} * h.f2 + d.d2;
  return static_cast<std::size_t>(mixed % n);
}

// Deterministic sequence of candidate hash keys.
std::uint64_t next_candidate(std::uint64_t& state) {
  // Advances the state by a fixed step and scrambles it, so the candidates, and therefore the
  // layout, come out the same for the same keys on every run.
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Buckets are filled from fullest to emptiest. For each bucket, pairs with d1 and d2 below n are
// tried until every member lands on a free slot and no two members share one. The function fails
// when a bucket has no such pair, and the caller then tries another hash key.
bool try_layout(std::uint64_t key, std::span<const std::string_view> keys, PerfectHashLayout& out) {
  const std::size_t n = keys.size();
  // Rounded up: with kKeysPerBucket of 4, 10 keys give 3 buckets.
  const std::size_t bucket_count = (n + kKeysPerBucket - 1) / kKeysPerBucket;

  std::vector<KeyHashes> hashes(n);
  std::vector<std::vector<std::size_t>> buckets(bucket_count);
  for (std::size_t i = 0; i < n; ++i) {
    hashes[i] = hash_key(key, keys[i]);
    buckets[hashes[i].g % bucket_count].push_back(i);
  }
  // Fill the fullest buckets first, while most slots are still free.
  std::vector<std::size_t> order(bucket_count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });

  constexpr std::size_t kFree = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> owner(n, kFree);
  // Each displacement try bumps the generation, so slots marked during that try are recognised
  // without clearing the array. This catches two members of one bucket hitting the same slot.
  std::vector<std::uint64_t> tried(n, 0);  // generation that tentatively took a slot
  std::uint64_t generation = 0;
  std::vector<std::size_t> candidate;
  out.key = key;
  out.displacements.assign(bucket_count, HashDisplacement{});
  out.slots.assign(n, 0);

  for (std::size_t b : order) {
    const auto& members = buckets[b];
    if (members.empty()) continue;
    bool placed = false;
    for (std::uint32_t d1 = 0; d1 < n && !placed; ++d1) {
      for (std::uint32_t d2 = 0; d2 < n && !placed; ++d2) {
        const HashDisplacement d{d1, d2};
        ++generation;
        candidate.clear();
        bool fits = true;
        for (std::size_t i : members) {
          const std::size_t s = slot_for(hashes[i], d, n);
          if (owner[s] != kFree || tried[s] == generation) {
            fits = false;
            break;
          }
          tried[s] = generation;
          candidate.push_back(s);
        }
        if (!fits) continue;
        // Slots are committed only after the whole bucket fits. out.slots maps each key's input
        // index to its slot.
        for (std::size_t j = 0; j < members.size(); ++j) {
          owner[candidate[j]] = members[j];
          out.slots[members[j]] = candidate[j];
        }
        out.displacements[b] = d;
        placed = true;
      }
    }
    if (!placed) return false;
  }
  return true;
}

}  // namespace

// The 16-byte SipHash key is `key` followed by its complement, both little-endian. The three words
// come from the first 12 bytes of the 16-byte digest.
KeyHashes hash_key(std::uint64_t key, std::string_view text) {
  std::array<unsigned char, crypto_shorthash_siphashx24_KEYBYTES> k{};
  store_le64(key, k.data());
  store_le64(~key, k.data() + 8);
  std::array<unsigned char, crypto_shorthash_siphashx24_BYTES> h{};
  crypto_shorthash_siphashx24(h.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size(), k.data());
  return KeyHashes{load_le32(h.data()), load_le32(h.data() + 4), load_le32(h.data() + 8)};
}

// table_size must be the key count the layout was built for, and displacements must be non-empty.
// An unknown string still gets a slot, so callers compare the stored key.
std::size_t perfect_hash_slot(const PerfectHashIndex& index, std::size_t table_size, std::string_view text) {
  const KeyHashes h = hash_key(index.key, text);
  const HashDisplacement& d = index.displacements[h.g % index.displacements.size()];
  return slot_for(h, d, table_size);
}

// An empty key set gives an empty layout, which lookups treat as absent. Duplicates are rejected
// because equal strings hash alike and can never take two slots. Up to 4096 hash keys from a fixed
// seed are tried before giving up. Slots follow the input order of `keys`, not the sorted copy.
PerfectHashLayout build_perfect_hash(std::span<const std::string_view> keys) {
  PerfectHashLayout layout;
  if (keys.empty()) return layout;
  if (keys.size() >= (std::size_t{1} << 31)) throw std::invalid_argument("perfect hash: too many keys");

  std::vector<std::string_view> sorted(keys.begin(), keys.end());
  std::sort(sorted.begin(), sorted.end());
  if (auto dup = std::adjacent_find(sorted.begin(), sorted.end()); dup != sorted.end()) {
    throw std::invalid_argument("perfect hash: duplicate key \"" + std::string(*dup) + "\"");
  }

  std::uint64_t state = 0x5645534B4F520001ULL;
  for (int attempt = 0; attempt < 4096; ++attempt) {
    if (try_layout(next_candidate(state), keys, layout)) return layout;
  }
  throw std::runtime_error("perfect hash: no layout found");
}

}  // namespace velta
