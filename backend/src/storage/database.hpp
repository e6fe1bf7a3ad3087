#pragma once

#include <filesystem>
#include <mutex>

#include "storage/sqlite.hpp"

namespace veskor::backend::storage {

// The name of the store in the data directory.
inline constexpr const char* kDatabaseFileName = "veskor.db";

// The service's one database connection, shared by the request threads:
// whoever holds a Session has the connection to itself.
class Database {
 public:
  class Session {
   public:
    Connection& connection() { return database_.connection_; }

   private:
    friend class Database;
    explicit Session(Database& database) : database_(database), lock_(database.mutex_) {}
    Database& database_;
    std::unique_lock<std::mutex> lock_;
  };

  explicit Database(Connection connection) : connection_(std::move(connection)) {}
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  Session session() { return Session(*this); }

 private:
  std::mutex mutex_;
  Connection connection_;
};

}  // namespace veskor::backend::storage
