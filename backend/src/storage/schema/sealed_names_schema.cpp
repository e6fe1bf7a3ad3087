#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage::schema {

// File names sealed like the text: documents and batch items keep theirs in
// `filename_sealed` (the clear column holds '' from then on; rows from before
// are sealed once the key is at hand). Processing-log entries keep the name
// sealed too, and from chain version 2 on the hash chain covers a keyed
// digest of the name instead of the name, so a deleted document's name can
// leave its entries while the chain stays whole.
const char* const kFileNamesSealedStep =
    "ALTER TABLE documents ADD COLUMN filename_sealed BLOB;"
    "ALTER TABLE batch_items ADD COLUMN filename_sealed BLOB;"
    "ALTER TABLE processing_log ADD COLUMN chain_version INTEGER NOT NULL DEFAULT 1;"
    "ALTER TABLE processing_log ADD COLUMN document_filename_sealed BLOB;"
    "ALTER TABLE processing_log ADD COLUMN document_filename_digest BLOB;"
    "CREATE INDEX processing_log_by_document ON processing_log (document_id);";

}  // namespace veskor::backend::storage::schema
