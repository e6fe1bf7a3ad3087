#include "security/storage_key.hpp"

#include <new>
#include <stdexcept>

namespace veskor::backend::security {
namespace {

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
  StorageKey key;
  unsigned char decoded[kBytes + 3];
  std::size_t decoded_size = 0;
  const char* end = nullptr;
  const int rc = sodium_base642bin(decoded, sizeof decoded, text.data(), text.size(), nullptr,
                                   &decoded_size, &end, sodium_base64_VARIANT_ORIGINAL);
  const bool ok = rc == 0 && end == text.data() + text.size() && decoded_size == kBytes;
  if (ok) std::copy(decoded, decoded + kBytes, key.bytes_);
  sodium_memzero(decoded, sizeof decoded);
  if (!ok) return std::nullopt;
  return key;
}

std::string StorageKey::to_base64() const {
  std::string text(sodium_base64_ENCODED_LEN(kBytes, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes_, kBytes, sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

bool StorageKey::same_as(const StorageKey& other) const {
  return sodium_memcmp(bytes_, other.bytes_, kBytes) == 0;
}

}  // namespace veskor::backend::security
