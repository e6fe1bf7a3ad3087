#pragma once

// What follows a deletion of personal data: deleted content is overwritten
// in the database pages (the connection runs with secure_delete), and the
// pages as they were before the deletion are cut out of the write-ahead log.

#include "storage/sqlite.hpp"

namespace veskor::backend::storage {

// Copies the write-ahead log into the database file and cuts it to nothing.
// The deletion is done already: a failure is logged, never thrown.
void truncate_log_after_deletion(Connection& connection);

}  // namespace veskor::backend::storage
