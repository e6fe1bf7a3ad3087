// The canonical form and the API record of a processing-log entry.
#include "processing_log/log_entry.hpp"

namespace veskor::backend::processing_log {
namespace {

nlohmann::ordered_json text_or_null(const std::optional<std::string>& value) {
  return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

std::string canonical_text(const LogEntry& entry) {
  nlohmann::ordered_json fields = nlohmann::ordered_json::array(
      {entry.seq, entry.operation, entry.created_at, text_or_null(entry.project_id),
       text_or_null(entry.project_name), text_or_null(entry.document_id),
       text_or_null(entry.document_filename), text_or_null(entry.details_json)});
  return fields.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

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
