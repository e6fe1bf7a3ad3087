// Hashing, signing and verifying the processing log's chain.
#include "processing_log/chain.hpp"

namespace veskor::backend::processing_log {
namespace {

// Lengths are compared first, so vectors of different size never reach the byte comparison; two
// empty vectors count as equal without calling sodium_memcmp, whose comparison time does not
// depend on where the bytes differ.
bool same_bytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

}  // namespace

// The Ed25519 key pair follows from the seed alone, so the same derived seed gives the same public
// key on every start, and heads signed earlier still verify.
SigningKey signing_key_from_seed(const std::array<unsigned char, 32>& seed) {
  // The seed array is a fixed 32 bytes, so this stops the build if libsodium's seed size ever
  // differs from it.
  static_assert(crypto_sign_SEEDBYTES == 32);
  SigningKey key;
  crypto_sign_seed_keypair(key.public_key.data(), key.secret_key.data(), seed.data());
  return key;
}

// The chain's starting point: the first entry's previous hash is kHashBytes zero bytes.
ChainHash zero_hash() { return ChainHash(kHashBytes, 0); }

// A keyed BLAKE2b digest of the name's bytes: the same name under the same key always gives the
// same digest, which is how verify() and seal_legacy_entries recompute and compare it.
std::vector<unsigned char> name_digest(const NameDigestKey& key, const std::string& filename) {
  std::vector<unsigned char> digest(kHashBytes);
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(filename.data()),
                     filename.size(), key.data(), key.size());
  return digest;
}

namespace {

// An unkeyed BLAKE2b over the previous hash followed by the canonical text; because the previous
// hash goes in first, each entry's hash depends on every entry before it.
ChainHash hash_over(const ChainHash& previous, const std::string& canonical) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kHashBytes);
  crypto_generichash_update(&state, previous.data(), previous.size());
  crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(canonical.data()),
                            canonical.size());
  ChainHash out(kHashBytes);
  crypto_generichash_final(&state, out.data(), out.size());
  return out;
}

}  // namespace

ChainHash chain_hash(const ChainHash& previous, const LogEntry& entry) {
  return hash_over(previous, canonical_text(entry));
}

ChainHash chain_hash_v2(const ChainHash& previous, const LogEntry& entry,
                        const std::optional<std::vector<unsigned char>>& name_digest) {
  return hash_over(previous, canonical_text_v2(entry, name_digest));
}

// Only version 1 takes the clear name; any other version is hashed as version 2, so verify_chain
// rejects unknown versions before it relies on this.
ChainHash entry_hash(const ChainHash& previous, const StoredEntry& stored) {
  if (stored.chain_version == 1) return chain_hash(previous, stored.entry);
  return chain_hash_v2(previous, stored.entry, stored.filename_digest);
}

// A fixed label line, the seq in decimal and a newline, then the raw hash bytes; for seq 42 that
// is "veskor processing log head v1\n42\n" followed by the 32 hash bytes.
std::string head_message(std::int64_t seq, const ChainHash& hash) {
  std::string message = "veskor processing log head v1\n" + std::to_string(seq) + "\n";
  message.append(reinterpret_cast<const char*>(hash.data()), hash.size());
  return message;
}

// A detached Ed25519 signature of crypto_sign_BYTES over head_message, so verify_chain rebuilds
// the same message from the stored seq and hash.
std::vector<unsigned char> sign_head(const SigningKey& key, std::int64_t seq,
                                     const ChainHash& hash) {
  const std::string message = head_message(seq, hash);
  std::vector<unsigned char> signature(crypto_sign_BYTES);
  crypto_sign_detached(signature.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       key.secret_key.data());
  return signature;
}

ChainVerification verify_chain(const std::vector<StoredEntry>& entries,
                               const std::optional<StoredHead>& head,
                               const std::optional<std::vector<unsigned char>>& current_public_key) {
  // Seqs must run 1, 2, 3 without gaps; with entries 1, 2 and 4 the third check expects 3 and
  // answers {"broken", 3}.
  ChainHash previous = zero_hash();
  std::int64_t expected = 1;
  for (const StoredEntry& stored : entries) {
    // A missing seq is where the chain breaks (a deleted entry).
    if (stored.entry.seq != expected) return {"broken", expected};
    // A version this reader does not know, or a version-2 entry with a name
    // in the clear column (which the chain does not cover), is no entry it wrote.
    const bool known_form = stored.chain_version == 1 ||
                            (stored.chain_version == 2 && !stored.clear_filename_present);
    // Both links are checked: the stored previous hash must be the hash this walk reached, and the
    // stored hash must be what the entry recomputes to.
    if (!known_form || !same_bytes(stored.previous_hash, previous) ||
        !same_bytes(stored.hash, entry_hash(previous, stored))) {
      return {"broken", stored.entry.seq};
    }
    // The stored hash is equal to the recomputed one at this point, so either can serve as the
    // next entry's previous hash.
    previous = stored.hash;
    ++expected;
  }
  // An empty log with no head is a fresh log; entries without a head, or a head without entries,
  // fall through to head_mismatch.
  if (entries.empty() && !head) return {"ok", std::nullopt};
  // Entries cut off at the end or a head put back from earlier.
  if (!head || entries.empty() || head->seq != entries.back().entry.seq ||
      !same_bytes(head->hash, entries.back().hash)) {
    return {"head_mismatch", std::nullopt};
  }
  // A head without a key, a signature of the wrong size, no current key, or a head signed with a
  // key other than the current one cannot be checked; this is reported apart from a mismatch.
  if (head->public_key.empty() || head->signature.size() != crypto_sign_BYTES ||
      !current_public_key || !same_bytes(head->public_key, *current_public_key)) {
    return {"head_unverifiable", std::nullopt};
  }
  const std::string message = head_message(head->seq, head->hash);
  // A signature that does not verify for the current key is treated like a head that does not
  // match the entries.
  if (crypto_sign_verify_detached(head->signature.data(),
                                  reinterpret_cast<const unsigned char*>(message.data()),
                                  message.size(), current_public_key->data()) != 0) {
    return {"head_mismatch", std::nullopt};
  }
  return {"ok", std::nullopt};
}

}  // namespace veskor::backend::processing_log
