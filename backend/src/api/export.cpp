#include "api/export.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>

#include "api/anonymization.hpp"
#include "api/answers.hpp"
#include "export/exporter.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

using exporting::ExportFormat;

constexpr const char* kQualityPath = R"(/api/documents/([^/]+)/export-quality)";
constexpr const char* kExportPath = R"(/api/documents/([^/]+)/export)";

// A made and checked export, or nothing when an error answer was sent.
struct Made {
  exporting::ExportedFile file;
  exporting::ExportQuality quality;
  bool rename_not_applied = false;
};

bool answer_result_problem(httplib::Response& res, const std::string& id,
                           const anonymization::AnonymizeAnswer& answer) {
  if (const auto* problem = std::get_if<security::KeyProblem>(&answer)) {
    send_key_problem(res, *problem);
    return true;
  }
  const auto* problem = std::get_if<anonymization::ResultProblem>(&answer);
  if (!problem) return false;
  switch (*problem) {
    case anonymization::ResultProblem::DocumentNotFound:
      send_document_not_found(res, id);
      break;
    case anonymization::ResultProblem::NotAnonymized:
      send_error(res, 404, kErrorAnonymizationNotFound, "The document has not been anonymized yet.",
                 {{"document_id", id}});
      break;
    case anonymization::ResultProblem::Stale:
      send_error(res, 409, kErrorAnonymizationStale,
                 "The document's detections changed since it was anonymized. Anonymize it again.",
                 {{"document_id", id}});
      break;
  }
  return true;
}

std::optional<Made> make_export(const httplib::Request& req, httplib::Response& res,
                                documents::DocumentStore& documents,
                                anonymization::AnonymizationService& anonymization) {
  const std::string id = req.matches[1];
  const std::string word = req.get_param_value("format");
  const auto format = exporting::parse_export_format(word);
  if (!format) {
    send_error(res, 400, kErrorUnsupportedExportFormat, "This export format is not supported.", {{"format", word}});
    return std::nullopt;
  }
  const auto record = documents.find(id);
  if (!record) {
    send_document_not_found(res, id);
    return std::nullopt;
  }
  if (!exporting::format_available(*format, record->mime_type)) {
    send_error(res, 400, kErrorExportFormatUnavailable, "This document cannot be exported in this format.",
               {{"format", word}, {"mime_type", record->mime_type}});
    return std::nullopt;
  }
  const std::string method = record->extraction_method.value_or("");
  if (*format != ExportFormat::Txt && method.find("ocr") != std::string::npos) {
    send_error(res, 422, kErrorOcrExportUnsupported,
               "This document was read with text recognition; only its text can be exported.", {{"format", word}});
    return std::nullopt;
  }

  const auto answer = anonymization.anonymized(id);
  if (answer_result_problem(res, id, answer)) return std::nullopt;
  const auto& view = std::get<anonymization::ResultView>(answer);

  exporting::ExportSource source;
  source.filename = record->filename;
  source.mime_type = record->mime_type;
  source.anonymized_text = view.outcome.anonymized_text;
  for (const auto& r : view.outcome.replacements) {
    source.replacements.push_back({r.original_text, r.placeholder, r.start, r.end});
  }
  std::string text;
  std::string original;
  if (*format != ExportFormat::Txt && *format != ExportFormat::Csv && *format != ExportFormat::Pdf) {
    text = documents.text(id).value_or("");
    original = documents.original_bytes(id).value_or("");
  }
  source.document_text = text;
  source.original_bytes = original;

  Made made;
  try {
    made.file = exporting::export_document(source, *format);
  } catch (const exporting::ExportFailure& failure) {
    send_error(res, 422, failure.code(), failure.what(), {{"format", word}});
    return std::nullopt;
  }
  made.quality = exporting::check_export(source, *format, made.file);
  made.rename_not_applied = std::find(view.warnings.begin(), view.warnings.end(),
                                      anonymization::kRenameConvergenceFailed) != view.warnings.end();
  return made;
}

}  // namespace

void register_export_routes(httplib::Server& server, documents::DocumentStore& documents,
                            anonymization::AnonymizationService& anonymization) {
  server.Get(kQualityPath, [&](const httplib::Request& req, httplib::Response& res) {
    const auto made = make_export(req, res, documents, anonymization);
    if (!made) return;
    const auto& q = made->quality;
    send_json(res, 200,
              {{"requires_confirmation", !q.verified()},
               {"status", q.status},
               {"warning_codes", q.warning_codes},
               {"unresolved_surfaces", q.unresolved_surfaces}});
  });

  server.Get(kExportPath, [&](const httplib::Request& req, httplib::Response& res) {
    const auto made = make_export(req, res, documents, anonymization);
    if (!made) return;
    const auto& q = made->quality;
    if (!q.verified() && req.get_param_value("confirm_unverified") != "true") {
      return send_error(res, 409, kErrorRedactionVerificationFailed,
                        "The export could not be verified to hold no detected data; it was not made.",
                        {{"format", req.get_param_value("format")},
                         {"unresolved_surfaces", q.unresolved_surfaces}});
    }
    res.set_header("X-Veskor-Quality-Status", q.status);
    res.set_header("X-Veskor-Warning-Codes", nlohmann::json(q.warning_codes).dump());
    res.set_header("X-Veskor-Layout-Adjusted", made->file.layout_adjusted ? "1" : "0");
    res.set_header("X-Veskor-Redacted-Scan", "0");
    res.set_header("X-Veskor-Rename-Not-Applied", made->rename_not_applied ? "1" : "0");
    res.set_header("X-Veskor-Attachments-Replaced", std::to_string(made->file.attachments_replaced));
    res.set_header("Cache-Control", "no-store");
    res.status = 200;
    res.set_content(made->file.bytes, made->file.content_type);
  });
}

}  // namespace veskor::backend::api
