#pragma once

#include <sodium.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace veskor::backend::security {

// The key that seals sensitive data at rest (XChaCha20-Poly1305). Its bytes
// live in memory that is locked against swapping, guarded against overruns
// and wiped when the key goes away. Move-only.
class StorageKey {
 public:
  static constexpr std::size_t kBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;

  // A fresh key from the system's random source.
  static StorageKey generate();

  // The key in standard base64 (with padding), the form the credential store
  // and the key backup hold. Surrounding ASCII white space is ignored.
  // Nothing when the text is not base64 of exactly kBytes bytes.
  static std::optional<StorageKey> from_base64(std::string_view text);

  std::string to_base64() const;

  std::span<const unsigned char, kBytes> bytes() const {
    return std::span<const unsigned char, kBytes>(bytes_, kBytes);
  }

  // Another key with the same bytes, in memory of its own.
  StorageKey duplicate() const;

  // True when both keys have the same bytes (compared in constant time).
  bool same_as(const StorageKey& other) const;

  StorageKey(StorageKey&& other) noexcept;
  StorageKey& operator=(StorageKey&& other) noexcept;
  StorageKey(const StorageKey&) = delete;
  StorageKey& operator=(const StorageKey&) = delete;
  ~StorageKey();

 private:
  StorageKey();
  unsigned char* bytes_ = nullptr;
};

}  // namespace veskor::backend::security
