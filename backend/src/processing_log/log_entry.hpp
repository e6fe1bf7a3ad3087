#pragma once

// One entry of the processing log: what was done, when, to which project and
// document, with counts and kinds as details. Never document content.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace veskor::backend::processing_log {

// Hash bytes of the chain (BLAKE2b-256).
using ChainHash = std::vector<unsigned char>;

struct LogEntry {
  std::int64_t seq = 0;
  std::string operation;
  std::string created_at;  // "YYYY-MM-DDTHH:MM:SSZ"
  std::optional<std::string> project_id;
  std::optional<std::string> project_name;
  std::optional<std::string> document_id;
  std::optional<std::string> document_filename;
  // A JSON object of counts and kinds, as stored (compact text), or nothing.
  std::optional<std::string> details_json;
};

// The exact bytes the chain hashes for an entry: a compact JSON array of its
// fields in a fixed order, so any change to any field changes the hash.
// Chain version 1 (entries written before file names were sealed) takes the
// file name itself.
std::string canonical_text(const LogEntry& entry);
// Chain version 2 takes a keyed digest of the file name in its place (or
// null for an entry without one), so the name can be dropped from the entry
// later and the chain stays whole; the array begins with the version.
std::string canonical_text_v2(const LogEntry& entry, const std::optional<std::vector<unsigned char>>& name_digest);

// The API record {seq, operation, created_at, project_name, project_id,
// document_filename, document_id, details}.
nlohmann::ordered_json to_json(const LogEntry& entry);

}  // namespace veskor::backend::processing_log
