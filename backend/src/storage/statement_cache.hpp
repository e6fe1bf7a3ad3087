#pragma once

// The compiled statements of one connection, kept between uses so a
// statement run on every request is parsed and planned once.

#include <sqlite3.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veskor::backend::storage {

class StatementCache {
 public:
  StatementCache() = default;
  ~StatementCache() { close(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // A kept statement for exactly this text, taken out of the cache, or null.
  sqlite3_stmt* take(std::string_view sql);
  // Resets and unbinds the statement and keeps it; finalizes it instead when
  // the cache is full or closed.
  void give_back(sqlite3_stmt* stmt);
  // Finalizes every kept statement; later give_back() calls finalize.
  void close();

 private:
  // Bounds what a connection keeps; the program's statement texts are fixed
  // and far fewer.
  static constexpr std::size_t kMaxKept = 256;

  std::mutex mutex_;
  std::unordered_multimap<std::string, sqlite3_stmt*> kept_;
  bool closed_ = false;
};

}  // namespace veskor::backend::storage
