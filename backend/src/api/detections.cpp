/*
 * Handles reading, hand-marking and reviewing a document's personal-data detections over HTTP.
 * Each handler checks the JSON body field by field, answers INVALID_DETECTION (400) at the first
 * bad field, then calls the detection store. An empty result from the store becomes a document or
 * detection 404. type_of and label_of write their own error answer, so callers just return when
 * they report failure. A hand-made mark is compared with the stored document text at its range
 * before it is added.
 */
#include "api/detections.hpp"

#include <optional>

#include "api/answers.hpp"
#include "api/request_body.hpp"
#include "detection/pii_types.hpp"
#include "server/errors.hpp"
#include "util/utf16.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::api {
namespace {

constexpr const char* kDetectionsPath = R"(/api/documents/([^/]+)/detections)";
constexpr const char* kDetectionPath = R"(/api/documents/([^/]+)/detections/([^/]+))";
constexpr const char* kBulkPath = R"(/api/documents/([^/]+)/detections/bulk-update)";

// Every validation failure shares this code and status; only the detail text differs.
void send_invalid(httplib::Response& res, const std::string& detail) {
  send_error(res, 400, kErrorInvalidDetection, detail);
}

bool is_review_status(const std::string& status) {
  return status == documents::kDetectionPending || status == documents::kDetectionConfirmed ||
         status == documents::kDetectionRejected;
}

// `pii_type` as a known type code; answers the error itself otherwise.
std::optional<std::string> type_of(const nlohmann::json& body, httplib::Response& res) {
  const auto value = body.find("pii_type");
  if (value == body.end() || !value->is_string() ||
      !detection::is_pii_type(value->get<std::string>())) {
    send_invalid(res, "`pii_type` must be one of the personal-data types.");
    return std::nullopt;
  }
  return value->get<std::string>();
}

// `custom_label`: absent, null or blank is none; otherwise trimmed text.
// Answers false after answering the error itself.
bool label_of(const nlohmann::json& body, std::optional<std::string>& label,
              httplib::Response& res) {
  const auto value = body.find("custom_label");
  // Absent or null leaves the label unset, which is what a new mark starts with.
  if (value == body.end() || value->is_null()) return true;
  if (!value->is_string()) {
    send_invalid(res, "`custom_label` must be text.");
    return false;
  }
  const std::string trimmed(util::trim_unicode_whitespace(value->get<std::string>()));
  // "  " trims to empty and leaves the label unset; " Client " becomes "Client".
  if (!trimmed.empty()) label = trimmed;
  return true;
}

void create(const httplib::Request& req, httplib::Response& res,
            documents::DocumentStore& documents, documents::DetectionStore& detections) {
  const std::string id = req.matches[1];
  auto body = json_object_body(req, res);
  if (!body) return;
  const auto start = body->find("start");
  const auto end = body->find("end");
  const auto text = body->find("text");
  // is_number_integer refuses 3.0 and "3"; a negative offset passes here and is left to the range
  // check.
  if (start == body->end() || end == body->end() || !start->is_number_integer() ||
      !end->is_number_integer()) {
    return send_invalid(res, "`start` and `end` must be whole numbers.");
  }
  if (text == body->end() || !text->is_string()) return send_invalid(res, "`text` must be text.");
  const auto type = type_of(*body, res);
  if (!type) return;
  documents::ManualDetection manual;
  if (!label_of(*body, manual.custom_label, res)) return;
  manual.start = start->get<std::int64_t>();
  manual.end = end->get<std::int64_t>();
  manual.text = text->get<std::string>();
  manual.pii_type = *type;

  // The document is read only after the body checks, so a bad body answers 400 even for an unknown
  // document.
  const auto document_text = documents.text(id);
  if (!document_text) return send_document_not_found(res, id);
  // An empty slice means the start/end pair does not fit the document text.
  const auto slice = util::utf16_slice(*document_text, manual.start, manual.end);
  if (!slice) return send_invalid(res, "The range does not lie within the document text.");
  // The comparison is exact, so a mark whose `text` differs in case or whitespace is refused.
  if (*slice != manual.text) return send_invalid(res, "`text` is not the text at that range.");
  auto added = detections.add(id, manual);
  // An empty result from add is also answered as an unknown document.
  if (!added) return send_document_not_found(res, id);
  send_json(res, 201, to_json(*added));
}

void update(const httplib::Request& req, httplib::Response& res,
            documents::DetectionStore& detections, documents::DocumentStore& documents) {
  const std::string id = req.matches[1];
  const std::string detection_id = req.matches[2];
  auto body = json_object_body(req, res);
  if (!body) return;
  documents::DetectionChange change;
  // A null `status` counts the same as an absent one.
  if (const auto status = body->find("status"); status != body->end() && !status->is_null()) {
    if (!status->is_string() || !is_review_status(status->get<std::string>())) {
      return send_invalid(res, "`status` must be \"pending\", \"confirmed\" or \"rejected\".");
    }
    change.status = status->get<std::string>();
  }
  // The mere presence of the key, even as null, runs the type check. custom_label is read only
  // together with a type, so a label sent without pii_type is ignored.
  if (body->contains("pii_type")) {
    change.pii_type = type_of(*body, res);
    if (!change.pii_type) return;
    if (!label_of(*body, change.custom_label, res)) return;
  }
  // A body such as {} that names neither field answers 400.
  if (!change.status && !change.pii_type) {
    return send_invalid(res, "The change must name `status` or `pii_type`.");
  }
  auto changed = detections.update(id, detection_id, change);
  // An empty result is told apart by looking the document up afterwards: a missing document gives
  // DOCUMENT_NOT_FOUND, otherwise the detection is unknown.
  if (!changed) {
    if (!documents.find(id)) return send_document_not_found(res, id);
    return send_error(res, 404, kErrorDetectionNotFound, "The detection does not exist.",
                      {{"document_id", id}, {"detection_id", detection_id}});
  }
  send_json(res, 200, to_json(*changed));
}

void bulk_update(const httplib::Request& req, httplib::Response& res,
                 documents::DetectionStore& detections) {
  const std::string id = req.matches[1];
  auto body = json_object_body(req, res);
  if (!body) return;
  // A missing or non-string `action` becomes empty text and falls through to the error branch.
  const std::string action = body->value("action", nlohmann::json()).is_string()
                                 ? body->at("action").get<std::string>()
                                 : std::string();
  documents::BulkAction bulk;
  // The threshold is used only for ConfirmHighConfidence; the other actions pass 0.0.
  double threshold = 0.0;
  if (action == "confirm_all") {
    bulk = documents::BulkAction::ConfirmAll;
  } else if (action == "reset_all") {
    bulk = documents::BulkAction::ResetAll;
  } else if (action == "confirm_high_confidence") {
    bulk = documents::BulkAction::ConfirmHighConfidence;
    const auto value = body->find("confidence_threshold");
    // Both bounds are inclusive: 0, 1 and 0.85 pass, while -0.1 and 1.5 are refused; an integer
    // such as 1 passes too, since any number is accepted.
    if (value == body->end() || !value->is_number() || value->get<double>() < 0.0 ||
        value->get<double>() > 1.0) {
      return send_invalid(res, "`confidence_threshold` must be a number from 0 to 1.");
    }
    threshold = value->get<double>();
  } else {
    return send_invalid(res,
                        "`action` must be \"confirm_all\", \"confirm_high_confidence\" or "
                        "\"reset_all\".");
  }
  auto count = detections.bulk_update(id, bulk, threshold);
  // An empty count means the document is unknown.
  if (!count) return send_document_not_found(res, id);
  send_json(res, 200, documents::to_json(*count));
}

}  // namespace

void register_detections_routes(httplib::Server& server, documents::DocumentStore& documents,
                                documents::DetectionStore& detections) {
  server.Get(kDetectionsPath, [&documents, &detections](const httplib::Request& req,
                                                       httplib::Response& res) {
    const std::string id = req.matches[1];
    // The document is checked first, so an unknown id answers 404 rather than an empty list.
    if (!documents.find(id)) return send_document_not_found(res, id);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& d : detections.list(id)) list.push_back(to_json(d));
    send_json(res, 200, list);
  });
  // Registered before the single-detection routes so "bulk-update" is never
  // taken for a detection id.
  server.Post(kBulkPath, [&detections](const httplib::Request& req, httplib::Response& res) {
    bulk_update(req, res, detections);
  });
  server.Post(kDetectionsPath, [&documents, &detections](const httplib::Request& req,
                                                        httplib::Response& res) {
    create(req, res, documents, detections);
  });
  // The second group matches any single path segment as the detection id.
  server.Patch(kDetectionPath, [&documents, &detections](const httplib::Request& req,
                                                        httplib::Response& res) {
    update(req, res, detections, documents);
  });
}

}  // namespace veskor::backend::api
