/*
 * Keeps the storage key's bytes in libsodium's guarded allocation, and creates, moves, encodes and
 * compares them. Each constructed key first initialises libsodium, then allocates kBytes with
 * sodium_malloc. The move operations hand over that single pointer and leave the source null, so
 * the destructor and move assignment free each allocation once. generate fills the bytes from
 * libsodium's key generator, and from_base64 trims and strictly decodes text before copying it
 * into a fresh allocation.
 */
#include "security/storage_key.hpp"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "base64/strict_base64.hpp"

namespace veskor::backend::security {
namespace {

// sodium_init returns 0 on first success and 1 when already initialised, so only a negative result
// is a failure and repeated calls are harmless.
void ensure_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

StorageKey::StorageKey() {
  ensure_sodium();
  bytes_ = static_cast<unsigned char*>(sodium_malloc(kBytes));
  // sodium_malloc reports failure with null rather than throwing; turning that into bad_alloc here
  // means no method ever writes through a null pointer.
  if (bytes_ == nullptr) throw std::bad_alloc();
}

StorageKey::~StorageKey() {
  if (bytes_ != nullptr) sodium_free(bytes_);  // wipes the bytes before it frees them
}

StorageKey::StorageKey(StorageKey&& other) noexcept : bytes_(other.bytes_) {
  other.bytes_ = nullptr;
}

StorageKey& StorageKey::operator=(StorageKey&& other) noexcept {
  if (this != &other) {
    if (bytes_ != nullptr) sodium_free(bytes_);
    bytes_ = other.bytes_;
    other.bytes_ = nullptr;
  }
  return *this;
}

StorageKey StorageKey::generate() {
  StorageKey key;
  crypto_aead_xchacha20poly1305_ietf_keygen(key.bytes_);
  return key;
}

std::optional<StorageKey> StorageKey::from_base64(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  // Base64 of 32 bytes is 44 characters; anything longer cannot be a key.
  if (text.empty() ||
      text.size() > sodium_base64_ENCODED_LEN(kBytes, sodium_base64_VARIANT_ORIGINAL)) {
    return std::nullopt;
  }
  // Strict: every byte outside the alphabet is refused (the decoder alone
  // reads bytes from 0x80 up as "/"), and so are non-zero padding bits.
  std::optional<std::vector<std::uint8_t>> decoded = decode_strict_base64(text);
  // A decode of the wrong size, say 31 or 33 bytes, gives no key but still reaches the wipe below.
  const bool ok = decoded && decoded->size() == kBytes;
  std::optional<StorageKey> key;
  if (ok) {
    key.emplace(StorageKey());
    std::copy(decoded->begin(), decoded->end(), key->bytes_);
  }
  // The decoded bytes sit in an ordinary heap vector, so they are wiped whether or not they became
  // a key; an empty vector has nothing to wipe.
  if (decoded && !decoded->empty()) sodium_memzero(decoded->data(), decoded->size());
  return key;
}

std::string StorageKey::to_base64() const {
  // ENCODED_LEN counts the terminating NUL that sodium_bin2base64 writes, so the buffer is one
  // longer than the text until that NUL is dropped.
  std::string text(sodium_base64_ENCODED_LEN(kBytes, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes_, kBytes, sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

StorageKey StorageKey::duplicate() const {
  StorageKey copy;
  std::copy(bytes_, bytes_ + kBytes, copy.bytes_);
  return copy;
}

bool StorageKey::same_as(const StorageKey& other) const {
  // sodium_memcmp takes the same time wherever the bytes differ.
  return sodium_memcmp(bytes_, other.bytes_, kBytes) == 0;
}

}  // namespace veskor::backend::security
