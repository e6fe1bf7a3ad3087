#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "security/storage_key.hpp"

namespace veskor::backend::security {

// What a look-up in the credential store found.
struct KeyLookup {
  enum class Status {
    Found,        // `key` holds the stored key
    Absent,       // the store answered and holds no usable key
    Unavailable,  // the store could not be reached or refused to answer
  };
  Status status = Status::Absent;
  std::optional<StorageKey> key;
  std::string error;  // why the store was unavailable, for the log
};

// Where the storage key is kept: one entry, read and replaced whole.
class KeyStore {
 public:
  virtual ~KeyStore() = default;
  virtual KeyLookup load() = 0;
  // Stores `key` in place of any earlier entry. Answers the error when the
  // store could not take it.
  virtual std::optional<std::string> save(const StorageKey& key) = 0;
  // How long a key this store answered may be used again for sealing and
  // opening before the store is asked again. Zero: ask every time.
  virtual std::chrono::milliseconds reuse_window() const { return std::chrono::milliseconds(0); }
};

}  // namespace veskor::backend::security
