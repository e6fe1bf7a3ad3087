#pragma once

#include <cstdint>

#include "storage/database.hpp"

namespace veskor::backend::detection_runs {

// Runs live only as long as the service: a document still "detecting" when
// the service starts was left so by one that stopped mid-run. It goes back
// to the status its data shows: "anonymized" when it has an anonymized
// result, "detected" when an earlier run completed, else "uploaded".
// Answers how many documents were reset.
std::int64_t reset_interrupted_detections(storage::Database& database);

}  // namespace veskor::backend::detection_runs
