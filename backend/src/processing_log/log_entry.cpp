// The canonical form and the API record of a processing-log entry.
#include "processing_log/log_entry.hpp"

namespace veskor::backend::processing_log {
namespace {

// An absent value becomes JSON null, so every field keeps its place in the array and an unset
// field still changes the text.
nlohmann::ordered_json text_or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

// ordered_json keeps the array in the order written; dump(-1) gives compact text, ensure_ascii
// false writes non-ASCII as UTF-8, and the replace handler substitutes invalid UTF-8 instead of
// throwing, so hashing never fails on a field.
std::string canonical_text(const LogEntry& entry) {
  nlohmann::ordered_json fields = nlohmann::ordered_json::array(
      {entry.seq, entry.operation, entry.created_at, text_or_null(entry.project_id),
       text_or_null(entry.project_name), text_or_null(entry.document_id),
       text_or_null(entry.document_filename), text_or_null(entry.details_json)});
  return fields.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string canonical_text_v2(const LogEntry& entry, const std::optional<std::vector<unsigned char>>& name_digest) {
  nlohmann::ordered_json digest = nullptr;
  if (name_digest) {
    // Each digest byte becomes two lowercase hex characters, high nibble first; the byte 0xA7
    // becomes "a7".
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : *name_digest) {
      hex.push_back(kHex[byte >> 4]);
      hex.push_back(kHex[byte & 0x0F]);
    }
    digest = hex;
  }
  // The leading 2 sets this text apart from any version-1 text of the same entry.
  nlohmann::ordered_json fields = nlohmann::ordered_json::array(
      {2, entry.seq, entry.operation, entry.created_at, text_or_null(entry.project_id),
       text_or_null(entry.project_name), text_or_null(entry.document_id), digest,
       text_or_null(entry.details_json)});
  return fields.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Details are stored as text but returned as a JSON value; text that does not parse becomes null
// rather than an exception.
nlohmann::ordered_json to_json(const LogEntry& entry) {
  nlohmann::ordered_json details = nullptr;
  if (entry.details_json) {
    details = nlohmann::ordered_json::parse(*entry.details_json, nullptr, false);
    if (details.is_discarded()) details = nullptr;
  }
  return {{"seq", entry.seq},
          {"operation", entry.operation},
          {"created_at", entry.created_at},
          {"project_name", text_or_null(entry.project_name)},
          {"project_id", text_or_null(entry.project_id)},
          {"document_filename", text_or_null(entry.document_filename)},
          {"document_id", text_or_null(entry.document_id)},
          {"details", std::move(details)}};
}

}  // namespace veskor::backend::processing_log
