/*
 * Seals text with XChaCha20-Poly1305 under the storage key, and opens it again. A sealed value is
 * the format byte, a random nonce, then the ciphertext with its tag. The format byte and a
 * caller-chosen context are authenticated together with the text, so a value opens only under the
 * same key and context it was sealed with.
 */
#include "security/secret_box.hpp"

#include <sodium.h>

#include <stdexcept>

namespace veskor::backend::security {
namespace {

constexpr std::size_t kNonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t kTagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
// The format byte plus the nonce.
constexpr std::size_t kHeaderBytes = 1 + kNonceBytes;

// The authenticated data: the format byte followed by the context.
std::string associated_data(std::string_view context) {
  std::string data(1, static_cast<char>(kSealedFormat));
  data.append(context);
  return data;
}

const unsigned char* bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

Sealed seal(const StorageKey& key, std::string_view plaintext, std::string_view context) {
  if (plaintext.size() > crypto_aead_xchacha20poly1305_ietf_MESSAGEBYTES_MAX) {
    throw std::length_error("text too long to seal");
  }
  const std::string ad = associated_data(context);
  Sealed out(kHeaderBytes + plaintext.size() + kTagBytes);
  out[0] = kSealedFormat;
  // A fresh random nonce for each seal; the nonce length makes random choice suitable.
  randombytes_buf(out.data() + 1, kNonceBytes);
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      out.data() + kHeaderBytes, &written, bytes_of(plaintext), plaintext.size(), bytes_of(ad),
      ad.size(), nullptr, out.data() + 1, key.bytes().data());
  // `written` is the text length plus the tag, so the resize keeps the size that was allocated.
  out.resize(kHeaderBytes + written);
  return out;
}

std::optional<std::string> open(const StorageKey& key, std::span<const unsigned char> sealed,
                                std::string_view context) {
  // Anything shorter than header plus tag, or with another format byte, is refused before any
  // decryption.
  if (sealed.size() < kHeaderBytes + kTagBytes || sealed[0] != kSealedFormat) return std::nullopt;
  const std::string ad = associated_data(context);
  std::string plaintext(sealed.size() - kHeaderBytes - kTagBytes, '\0');
  unsigned long long written = 0;
  // Gives nothing when authentication fails: a wrong key, a wrong context or any changed byte.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(plaintext.data()), &written, nullptr,
          sealed.data() + kHeaderBytes, sealed.size() - kHeaderBytes, bytes_of(ad), ad.size(),
          sealed.data() + 1, key.bytes().data()) != 0) {
    return std::nullopt;
  }
  plaintext.resize(written);
  return plaintext;
}

}  // namespace veskor::backend::security
