#include "storage/schema/schema_steps.hpp"

namespace veskor::backend::storage::schema {

// Detection runs themselves live in memory only (their event logs serve
// resumed streams); what lasts are the user's rules and detection profiles.
// The rule list keeps the order rules were added in (rowid).
const char* const kDetectionRunsStep =
    "CREATE TABLE rules ("
    "  id TEXT PRIMARY KEY NOT NULL,"
    "  term TEXT NOT NULL,"
    "  kind TEXT NOT NULL CHECK (kind IN ('never_flag', 'always_flag')),"
    "  pii_type TEXT,"
    "  case_sensitive INTEGER NOT NULL CHECK (case_sensitive IN (0, 1)),"
    "  whole_word INTEGER NOT NULL CHECK (whole_word IN (0, 1)),"
    "  rule_type TEXT NOT NULL CHECK (rule_type IN ('term', 'regex')),"
    "  label TEXT,"
    "  enabled INTEGER NOT NULL CHECK (enabled IN (0, 1)),"
    "  hit_count INTEGER NOT NULL DEFAULT 0,"
    "  last_hit_at TEXT,"
    "  created_at TEXT NOT NULL"
    ") STRICT;"
    "CREATE TABLE profiles ("
    "  id TEXT PRIMARY KEY NOT NULL,"
    "  name TEXT NOT NULL UNIQUE,"
    "  pii_types_json TEXT NOT NULL,"
    "  threshold REAL NOT NULL CHECK (threshold >= 0 AND threshold <= 1),"
    "  detection_language TEXT NOT NULL,"
    "  detection_depth TEXT NOT NULL,"
    "  public_authorities_are_pii INTEGER NOT NULL CHECK (public_authorities_are_pii IN (0, 1)),"
    "  rule_ids_json TEXT NOT NULL,"
    "  created_at TEXT NOT NULL"
    ") STRICT;";

// A rule's term often is personal data (a client's name on an always-flag
// rule): it is kept sealed like document text. Rules stored before keep their
// clear term until the store seals it (then the clear column is emptied).
const char* const kRuleTermsSealedStep = "ALTER TABLE rules ADD COLUMN term_sealed BLOB;";

}  // namespace veskor::backend::storage::schema
