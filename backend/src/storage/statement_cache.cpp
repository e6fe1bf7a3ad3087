#include "storage/statement_cache.hpp"

namespace veskor::backend::storage {

sqlite3_stmt* StatementCache::take(std::string_view sql) {
  std::lock_guard lock(mutex_);
  auto it = kept_.find(std::string(sql));
  if (it == kept_.end()) return nullptr;
  sqlite3_stmt* stmt = it->second;
  kept_.erase(it);
  return stmt;
}

void StatementCache::give_back(sqlite3_stmt* stmt) {
  if (stmt == nullptr) return;
  // A failed step answers its error again from reset; the statement is
  // usable all the same.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  {
    std::lock_guard lock(mutex_);
    const char* sql = sqlite3_sql(stmt);
    if (!closed_ && sql != nullptr && kept_.size() < kMaxKept) {
      kept_.emplace(sql, stmt);
      return;
    }
  }
  sqlite3_finalize(stmt);
}

void StatementCache::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
  kept_.clear();
}

}  // namespace veskor::backend::storage
