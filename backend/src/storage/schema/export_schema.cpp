#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage::schema {

// Nothing yet: the step only advances the schema version.
const char* const kExportStep = "SELECT 1;";

}  // namespace veskor::backend::storage::schema
