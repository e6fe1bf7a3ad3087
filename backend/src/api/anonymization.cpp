/*
 * Registers the two anonymization routes and turns their requests and the service's answers into
 * HTTP responses. POST reads an optional JSON body, checks the selection options and calls
 * AnonymizationService::anonymize. GET calls anonymized with no body. Both go through answer,
 * which sends the result view as JSON or maps a key problem or ResultProblem to its error. Only
 * the GET answer includes warnings.
 */
#include "api/anonymization.hpp"

#include <cmath>

#include "anonymization/result_record.hpp"
#include "api/answers.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

using anonymization::AnonymizeAnswer;
using anonymization::ResultProblem;
using anonymization::ResultView;

constexpr const char* kAnonymizePath = R"(/api/documents/([^/]+)/anonymize)";
constexpr const char* kAnonymizedPath = R"(/api/documents/([^/]+)/anonymized)";

// One non-string item refuses the whole list, so ["a", 1] answers nothing rather than ["a"].
std::optional<std::vector<std::string>> string_list(const nlohmann::json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> list;
  for (const nlohmann::json& item : value) {
    if (!item.is_string()) return std::nullopt;
    list.push_back(item.get<std::string>());
  }
  return list;
}

// The selection of the request body, or the refusal's detail.
std::variant<anonymization::SelectionOptions, std::string> selection_from(
    const nlohmann::json& body) {
  anonymization::SelectionOptions options;
  // A missing or null key leaves the option as SelectionOptions starts it; only a present,
  // non-null value is checked.
  if (auto types = body.find("enabled_types"); types != body.end() && !types->is_null()) {
    options.enabled_types = string_list(*types);
    if (!options.enabled_types) return std::string("`enabled_types` must be a list of type codes.");
  }
  if (auto threshold = body.find("confidence_threshold");
      threshold != body.end() && !threshold->is_null()) {
    // An integer such as 1 passes as 1.0, while 1.5, -0.1 or a string is refused; the range is
    // inclusive at both ends.
    if (!threshold->is_number() || !std::isfinite(threshold->get<double>()) ||
        threshold->get<double>() < 0.0 || threshold->get<double>() > 1.0) {
      return std::string("`confidence_threshold` must be a number from 0 to 1.");
    }
    options.confidence_threshold = threshold->get<double>();
  }
  if (auto labels = body.find("disabled_labels"); labels != body.end() && !labels->is_null()) {
    auto list = string_list(*labels);
    if (!list) return std::string("`disabled_labels` must be a list of labels.");
    options.disabled_labels = std::move(*list);
  }
  return options;
}

// Mapping entries and clusters keep the outcome's order, and ordered_json keeps the keys in the
// order written here.
nlohmann::ordered_json result_json(const ResultView& view, bool with_warnings) {
  nlohmann::ordered_json mapping = nlohmann::ordered_json::array();
  for (const auto& entry : view.outcome.mapping)
    mapping.push_back(anonymization::to_api_json(entry));
  nlohmann::ordered_json clusters = nlohmann::ordered_json::array();
  for (const auto& cluster : view.outcome.clusters) {
    clusters.push_back(anonymization::to_api_json(cluster));
  }
  nlohmann::ordered_json body = {{"anonymized_text", view.outcome.anonymized_text},
                                 {"mapping", std::move(mapping)},
                                 {"clusters", std::move(clusters)},
                                 {"stats", anonymization::to_api_json(view.outcome.stats)},
                                 {"project_id", view.project_id},
                                 {"options", anonymization::to_api_json(view.options)}};
  if (with_warnings) body["warnings"] = view.warnings;
  return body;
}

void answer(httplib::Response& res, const std::string& document_id, const AnonymizeAnswer& result,
            bool with_warnings) {
  // A result view is tried first, then a key problem; whatever remains is a ResultProblem, so the
  // std::get below cannot throw.
  if (const auto* view = std::get_if<ResultView>(&result)) {
    return send_json(res, 200, result_json(*view, with_warnings));
  }
  if (const auto* problem = std::get_if<security::KeyProblem>(&result)) {
    return send_key_problem(res, *problem);
  }
  // The switch covers all three ResultProblem values, one error answer each.
  switch (std::get<ResultProblem>(result)) {
    case ResultProblem::DocumentNotFound:
      return send_document_not_found(res, document_id);
    case ResultProblem::NotAnonymized:
      return send_error(res, 404, kErrorAnonymizationNotFound,
                        "The document has not been anonymized yet.",
                        {{"document_id", document_id}});
    case ResultProblem::Stale:
      return send_error(res, 409, kErrorAnonymizationStale,
                        "The document's detections changed since it was anonymized. Anonymize it "
                        "again.",
                        {{"document_id", document_id}});
  }
}

}  // namespace

void register_anonymization_routes(httplib::Server& server,
                                   anonymization::AnonymizationService& service) {
  server.Post(kAnonymizePath, [&service](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // An empty body asks for the defaults, like an empty object.
    nlohmann::json body = req.body.empty() ? nlohmann::json::object()
                                           : nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
      return send_error(res, 400, kErrorInvalidRequestBody,
                        "The request body must be a JSON object.");
    }
    auto options = selection_from(body);
    if (auto* detail = std::get_if<std::string>(&options)) {
      return send_error(res, 400, kErrorInvalidRequestBody, *detail);
    }
    // The service is called only after the body and every option have passed their checks.
    answer(res, id, service.anonymize(id, std::get<anonymization::SelectionOptions>(options)),
           false);
  });

  server.Get(kAnonymizedPath, [&service](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // GET passes true, so its body carries the view's warnings.
    answer(res, id, service.anonymized(id), true);
  });
}

}  // namespace veskor::backend::api
