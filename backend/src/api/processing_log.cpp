// HTTP routes of the processing log.
#include "api/processing_log.hpp"

#include <charconv>

#include "export/export_types.hpp"
#include "processing_log/log_export.hpp"
#include "processing_log/operation_recorder.hpp"
#include "server/errors.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::api {
namespace {

// The whole text must be a non-negative integer that fits int64. "12x", "", "-3" or an overflowing
// value give nullopt.
std::optional<std::int64_t> whole_number(const std::string& text) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
  return value;
}

// The filters of the query; false (and the 400 sent) when one is malformed.
bool read_filter(const httplib::Request& req, httplib::Response& res,
                 processing_log::LogFilter& filter) {
  // An absent parameter and an empty one both mean no filter.
  const auto set = [&req](const char* name) -> std::optional<std::string> {
    if (!req.has_param(name)) return std::nullopt;
    std::string value = req.get_param_value(name);
    if (value.empty()) return std::nullopt;
    return value;
  };
  filter.project_id = set("project_id");
  filter.operation = set("operation");
  // Each date present is normalised, and nullopt from normalized_filter_time means malformed. The
  // first bad one answers 400 naming that parameter.
  for (auto [name, target] : {std::pair{"date_from", &filter.date_from},
                              std::pair{"date_to", &filter.date_to}}) {
    if (auto value = set(name)) {
      *target = processing_log::normalized_filter_time(*value);
      if (!*target) {
        send_error(res, 400, kErrorInvalidLogFilter,
                   std::string("`") + name + "` must be a date or a date and time.");
        return false;
      }
    }
  }
  return true;
}

}  // namespace

void register_processing_log_routes(httplib::Server& server, processing_log::ProcessingLog& log,
                                    projects::ProjectStore& projects) {
  processing_log::install_operation_recorder(server, log, projects);

  server.Get("/api/processing-log", [&log](const httplib::Request& req, httplib::Response& res) {
    processing_log::LogFilter filter;
    if (!read_filter(req, res, filter)) return;
    // These defaults apply only when the parameter is absent. limit=0 or limit=501 is refused
    // rather than clamped.
    std::int64_t limit = 50;
    std::int64_t offset = 0;
    if (req.has_param("limit")) {
      auto value = whole_number(req.get_param_value("limit"));
      if (!value || *value < 1 || *value > 500) {
        return send_error(res, 400, kErrorInvalidLogFilter, "`limit` must be 1 to 500.");
      }
      limit = *value;
    }
    if (req.has_param("offset")) {
      auto value = whole_number(req.get_param_value("offset"));
      if (!value) return send_error(res, 400, kErrorInvalidLogFilter, "`offset` must be 0 or more.");
      offset = *value;
    }
    const processing_log::LogPage page = log.list(filter, limit, offset);
    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    for (const auto& entry : page.entries) entries.push_back(processing_log::to_json(entry));
    send_json(res, 200, {{"entries", std::move(entries)}, {"total", page.total}});
  });

  server.Get("/api/processing-log/verify", [&log](const httplib::Request&, httplib::Response& res) {
    const processing_log::ChainVerification result = log.verify();
    // A missing first_broken_seq is sent as JSON null, so the key is always present.
    send_json(res, 200,
              {{"status", result.status},
               {"first_broken_seq", result.first_broken_seq
                                        ? nlohmann::ordered_json(*result.first_broken_seq)
                                        : nlohmann::ordered_json(nullptr)}});
  });

  server.Get("/api/processing-log/export", [&log](const httplib::Request& req,
                                                  httplib::Response& res) {
    processing_log::LogFilter filter;
    if (!read_filter(req, res, filter)) return;
    // A missing format reads as an empty string and so gets the 400.
    const std::string format = req.get_param_value("format");
    if (format != "csv" && format != "pdf") {
      return send_error(res, 400, kErrorInvalidLogFilter, "`format` must be csv or pdf.",
                        {{"format", format}});
    }
    // Any lang other than "de", missing included, gives English.
    const std::string language = req.get_param_value("lang") == "de" ? "de" : "en";
    // Export takes every matching entry, with no limit or offset.
    const std::vector<processing_log::LogEntry> entries = log.all(filter);
    std::string file;
    // The PDF also carries the chain status from a fresh verify() and the current time.
    try {
      file = format == "csv"
                 ? processing_log::log_csv_file(entries, language)
                 : processing_log::log_pdf_file(entries, language, log.verify().status,
                                                util::now_iso8601());
    } catch (const exporting::ExportFailure& e) {
      // The failure's own code is answered, and no log_exported entry is written.
      return send_error(res, 500, e.code(), "Log export failed.");
    }
    // The export is recorded only after the file was built. The entry has no project id and holds
    // the format and entry count in its details.
    processing_log::LogEntry record;
    record.operation = "log_exported";
    record.details_json = nlohmann::json{{"format", format}, {"entries", entries.size()}}.dump();
    log.record(std::move(record));
    res.status = 200;
    res.set_header("Content-Disposition",
                   "attachment; filename=\"processing-log." + format + "\"");
    res.set_content(std::move(file), format == "csv" ? "text/csv; charset=utf-8" : "application/pdf");
  });
}

}  // namespace veskor::backend::api
