/*
 * Registers two GET routes that build the export of a document's anonymized result and then either
 * report its quality or send the file. Both go through make_export. It parses the `format` query
 * and calls export_stored_document; when the outcome is not an export, it hands the outcome to
 * answer_refusal, which turns each remaining variant alternative into an error answer. The file
 * route sends an unverified export only when confirm_unverified is exactly "true". It sends the
 * bytes with headers that describe the check.
 */
#include "api/export.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "api/anonymization.hpp"
#include "api/answers.hpp"
#include "export/document_export.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

constexpr const char* kQualityPath = R"(/api/documents/([^/]+)/export-quality)";
constexpr const char* kExportPath = R"(/api/documents/([^/]+)/export)";

// Answers why no export was made.
void answer_refusal(httplib::Response& res, const std::string& id, const std::string& word,
                    const exporting::DocumentExportOutcome& outcome) {
  // Called only with a non-export outcome. After a refusal, a key problem and a failure are
  // tested, a ResultProblem is the only alternative left for std::get below.
  if (const auto* refused = std::get_if<exporting::ExportRefused>(&outcome)) {
    switch (refused->reason) {
      case exporting::ExportRefusal::FormatUnavailable:
        return send_error(res, 400, kErrorExportFormatUnavailable,
                          "This document cannot be exported in this format.",
                          {{"format", word}, {"mime_type", refused->mime_type}});
      // A document read by text recognition can only be exported as text; other formats answer
      // 422.
      case exporting::ExportRefusal::OcrTextOnly:
        return send_error(res, 422, kErrorOcrExportUnsupported,
                          "This document was read with text recognition; only its text can be exported.",
                          {{"format", word}});
    }
  }
  if (const auto* problem = std::get_if<security::KeyProblem>(&outcome)) {
    return send_key_problem(res, *problem);
  }
  if (const auto* failure = std::get_if<exporting::ExportFailure>(&outcome)) {
    return send_error(res, 422, failure->code(), failure->what(), {{"format", word}});
  }
  // Each ResultProblem gets its own status: a missing document or result 404, a stale result 409.
  switch (std::get<anonymization::ResultProblem>(outcome)) {
    case anonymization::ResultProblem::DocumentNotFound:
      return send_document_not_found(res, id);
    case anonymization::ResultProblem::NotAnonymized:
      return send_error(res, 404, kErrorAnonymizationNotFound, "The document has not been anonymized yet.",
                        {{"document_id", id}});
    case anonymization::ResultProblem::Stale:
      return send_error(res, 409, kErrorAnonymizationStale,
                        "The document's detections changed since it was anonymized. Anonymize it again.",
                        {{"document_id", id}});
  }
}

// The export the request asks for, or nothing when an error answer was sent.
std::optional<exporting::DocumentExport> make_export(const httplib::Request& req, httplib::Response& res,
                                                     documents::DocumentStore& documents,
                                                     anonymization::AnonymizationService& anonymization) {
  const std::string id = req.matches[1];
  const std::string word = req.get_param_value("format");
  // A missing `format` parameter gives an empty word, which is refused like an unknown one, with
  // the word echoed.
  const auto format = exporting::parse_export_format(word);
  if (!format) {
    send_error(res, 400, kErrorUnsupportedExportFormat, "This export format is not supported.", {{"format", word}});
    return std::nullopt;
  }
  auto outcome = exporting::export_stored_document(documents, anonymization, id, *format);
  // The export is moved out of the variant and returned, so the file bytes are not copied.
  if (auto* made = std::get_if<exporting::DocumentExport>(&outcome)) return std::move(*made);
  answer_refusal(res, id, word, outcome);
  return std::nullopt;
}

}  // namespace

void register_export_routes(httplib::Server& server, documents::DocumentStore& documents,
                            anonymization::AnonymizationService& anonymization) {
  server.Get(kQualityPath, [&](const httplib::Request& req, httplib::Response& res) {
    const auto made = make_export(req, res, documents, anonymization);
    if (!made) return;
    const auto& q = made->quality;
    // requires_confirmation tells the caller the file route will need confirm_unverified=true.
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
    // Only the exact string "true" confirms; "1" or "TRUE" are refused with 409.
    if (!q.verified() && req.get_param_value("confirm_unverified") != "true") {
      return send_error(res, 409, kErrorRedactionVerificationFailed,
                        "The export could not be verified to hold no detected data; it was not made.",
                        {{"format", req.get_param_value("format")},
                         {"unresolved_surfaces", q.unresolved_surfaces}});
    }
    res.set_header("X-Veskor-Quality-Status", q.status);
    res.set_header("X-Veskor-Warning-Codes", nlohmann::json(q.warning_codes).dump());
    res.set_header("X-Veskor-Layout-Adjusted", made->file.layout_adjusted ? "1" : "0");
    // Always "0" on this route.
    res.set_header("X-Veskor-Redacted-Scan", "0");
    res.set_header("X-Veskor-Rename-Not-Applied", made->rename_not_applied ? "1" : "0");
    res.set_header("X-Veskor-Attachments-Replaced", std::to_string(made->file.attachments_replaced));
    // no-store keeps clients from caching the exported file.
    res.set_header("Cache-Control", "no-store");
    res.status = 200;
    res.set_content(made->file.bytes, made->file.content_type);
  });
}

}  // namespace veskor::backend::api
