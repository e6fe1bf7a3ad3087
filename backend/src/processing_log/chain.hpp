#pragma once

// The hash chain of the processing log and the signature of its head.
// Each entry's hash is BLAKE2b-256 over the previous entry's hash (zeros for
// the first) and the entry's canonical text; the head (last seq and hash) is
// signed with an Ed25519 key derived from the storage key. From chain
// version 2 on, the canonical text holds a digest of the file name keyed
// with another key derived from the storage key, not the name: the name is
// kept sealed beside it and can be dropped without breaking the chain, and
// without the key a digest cannot be matched against a guessed name.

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
// The purpose text the key of the file-name digests is derived under.
inline constexpr const char* kNameDigestKeyPurpose = "veskor processing log file name digest v1";

inline constexpr int kCurrentChainVersion = 2;

using NameDigestKey = std::array<unsigned char, 32>;

// The keyed digest of a file name that chain version 2 hashes.
std::vector<unsigned char> name_digest(const NameDigestKey& key, const std::string& filename);

struct SigningKey {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
};

SigningKey signing_key_from_seed(const std::array<unsigned char, 32>& seed);

ChainHash zero_hash();
// Version 1: over the entry with its file name.
ChainHash chain_hash(const ChainHash& previous, const LogEntry& entry);
// Version 2: over the entry with the digest of its file name.
ChainHash chain_hash_v2(const ChainHash& previous, const LogEntry& entry,
                        const std::optional<std::vector<unsigned char>>& name_digest);

// The message the head signature covers.
std::string head_message(std::int64_t seq, const ChainHash& hash);
std::vector<unsigned char> sign_head(const SigningKey& key, std::int64_t seq,
                                     const ChainHash& hash);

// A stored entry with the hashes kept beside it. `entry.document_filename`
// is the name the chain covers for version 1 (the clear column); for
// version 2 it is the opened name, which the chain does not cover: its
// digest is checked against `filename_digest` where the key is at hand.
struct StoredEntry {
  LogEntry entry;
  ChainHash previous_hash;
  ChainHash hash;
  int chain_version = kCurrentChainVersion;
  std::optional<std::vector<unsigned char>> filename_digest;  // version 2
  // Version 2: a name left in the clear column, which it never writes.
  bool clear_filename_present = false;
};

// The hash an entry has by its version.
ChainHash entry_hash(const ChainHash& previous, const StoredEntry& stored);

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
