#pragma once

// The hash chain of the processing log and the signature of its head.
// Each entry's hash is BLAKE2b-256 over the previous entry's hash (zeros for
// the first) and the entry's canonical text; the head (last seq and hash) is
// signed with an Ed25519 key derived from the storage key.

#include <array>
#include <optional>
#include <sodium.h>
#include <string>
#include <vector>

#include "processing_log/log_entry.hpp"

namespace veskor::backend::processing_log {

inline constexpr std::size_t kHashBytes = crypto_generichash_BYTES;

// The purpose text the signing key is derived under.
inline constexpr const char* kSigningKeyPurpose = "veskor processing log signing v1";

struct SigningKey {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
};

SigningKey signing_key_from_seed(const std::array<unsigned char, 32>& seed);

ChainHash zero_hash();
ChainHash chain_hash(const ChainHash& previous, const LogEntry& entry);

// The message the head signature covers.
std::string head_message(std::int64_t seq, const ChainHash& hash);
std::vector<unsigned char> sign_head(const SigningKey& key, std::int64_t seq,
                                     const ChainHash& hash);

// A stored entry with the hashes kept beside it.
struct StoredEntry {
  LogEntry entry;
  ChainHash previous_hash;
  ChainHash hash;
};

struct StoredHead {
  std::int64_t seq = 0;
  ChainHash hash;
  std::vector<unsigned char> public_key;  // empty when the head could not be signed
  std::vector<unsigned char> signature;
};

struct ChainVerification {
  std::string status;  // "ok", "broken", "head_mismatch", "head_unverifiable"
  std::optional<std::int64_t> first_broken_seq;
};

// Checks the entries (in seq order) and the head. `current_public_key` is
// the key the head must be signed with now; nothing when the storage key is
// not available.
ChainVerification verify_chain(const std::vector<StoredEntry>& entries,
                               const std::optional<StoredHead>& head,
                               const std::optional<std::vector<unsigned char>>& current_public_key);

}  // namespace veskor::backend::processing_log
