/*
 * Checkpoints and truncates the write-ahead log after a deletion; an SqliteError is logged, while
 * other exceptions pass to the caller.
 */
#include "storage/after_deletion.hpp"

#include <string>

#include "log.hpp"

namespace veskor::backend::storage {

void truncate_log_after_deletion(Connection& connection) {
  try {
    connection.checkpoint_and_truncate_log();
  } catch (const SqliteError& e) {
    log_line(std::string("the write-ahead log could not be cut back after a deletion: ") + e.what());
  }
}

}  // namespace veskor::backend::storage
