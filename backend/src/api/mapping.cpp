/*
 * Registers project-scoped routes that read and export a project's placeholder mapping, and that
 * list, upsert and delete its label overrides. Each route first confirms the project exists, then
 * asks the AnonymizationService or its LabelOverrideStore. A storage-key problem returned inside a
 * variant is answered before any data is used. An empty mapping is answered as 404 rather than as
 * an empty list.
 */
#include "api/mapping.hpp"

#include "anonymization/mapping_export.hpp"
#include "anonymization/placeholder_label.hpp"
#include "anonymization/result_record.hpp"
#include "api/answers.hpp"
#include "api/projects.hpp"
#include "api/request_body.hpp"
#include "detection/pii_types.hpp"
#include "server/errors.hpp"
#include "util/utf8.hpp"
#include "util/clock_text.hpp"

namespace veskor::backend::api {
namespace {

constexpr const char* kMappingPath = R"(/api/projects/([^/]+)/mapping)";
constexpr const char* kMappingExportPath = R"(/api/projects/([^/]+)/mapping/export)";
constexpr const char* kLabelsPath = R"(/api/projects/([^/]+)/entity-labels)";
constexpr const char* kLabelPath = R"(/api/projects/([^/]+)/entity-labels/([^/]+))";

nlohmann::ordered_json override_json(const anonymization::LabelOverride& entry) {
  return {{"id", entry.id},
          {"pii_type", entry.pii_type},
          {"surface", entry.surface},
          {"label", entry.label}};
}

// The view's label stays unset unless the record's label differs from its type's default label. A
// record still carrying the default is therefore given without an override label.
nlohmann::ordered_json entry_json(const anonymization::MappingRecord& record) {
  anonymization::MappingEntryView view{record.placeholder, record.original_text,
                                       record.pii_type,    record.total_occurrences(),
                                       std::nullopt,       record.superseded_by};
  if (record.label != anonymization::default_label(record.pii_type)) view.label = record.label;
  return anonymization::to_api_json(view);
}

// False (and the 404 sent) when the project does not exist.
bool project_exists(projects::ProjectStore& projects, const std::string& id,
                    httplib::Response& res) {
  // Sends the 404 itself, so callers only return on false.
  if (projects.get(id)) return true;
  send_error(res, 404, kErrorProjectNotFound, "The project does not exist.", {{"project_id", id}});
  return false;
}

void put_label(const httplib::Request& req, httplib::Response& res,
               anonymization::LabelOverrideStore& overrides, const std::string& project_id) {
  auto body = json_object_body(req, res);
  if (!body) return;
  // The checks run in order: pii_type, then surface, then label type, then label content. The
  // first failure is the one answered.
  const auto type = body->find("pii_type");
  if (type == body->end() || !type->is_string() || !detection::is_pii_type(type->get<std::string>())) {
    return send_error(res, 400, kErrorInvalidRequestBody, "`pii_type` must be a type code.");
  }
  const auto surface = body->find("surface");
  if (surface == body->end() || !surface->is_string() ||
      util::trim_unicode_whitespace(surface->get<std::string>()).empty()) {
    return send_error(res, 400, kErrorInvalidRequestBody, "`surface` must be non-empty text.");
  }
  const auto typed = body->find("label");
  if (typed == body->end() || !typed->is_string()) {
    return send_error(res, 400, kErrorEntityLabelInvalid,
                      "label_invalid: `label` must be 2 to 24 letters A-Z and underscores.");
  }
  // The variant holds either a LabelRefusal or the accepted label text, which is what is stored.
  auto checked = anonymization::check_override_label(typed->get<std::string>());
  if (auto* refusal = std::get_if<anonymization::LabelRefusal>(&checked)) {
    // label_reserved gets its own detail; every other reason is answered as label_invalid.
    const std::string detail =
        refusal->reason == "label_reserved"
            ? "label_reserved: a built-in type name cannot be a label."
            : "label_invalid: a label has 2 to 24 letters A-Z and underscores and starts with a "
              "letter.";
    return send_error(res, 400, kErrorEntityLabelInvalid, detail, {{"reason", refusal->reason}});
  }
  // The surface is stored trimmed, the same trimmed text whose emptiness was checked above.
  const std::string surface_text(util::trim_unicode_whitespace(surface->get<std::string>()));
  auto stored = overrides.upsert(project_id, type->get<std::string>(), surface_text,
                                 std::get<std::string>(checked));
  // upsert answers one of three things: a key problem, LimitReached, or the stored override.
  if (auto* problem = std::get_if<security::KeyProblem>(&stored)) {
    return send_key_problem(res, *problem);
  }
  if (std::holds_alternative<anonymization::LabelOverrideStore::LimitReached>(stored)) {
    // The project is already at the store's limit; the answer carries that limit.
    return send_error(res, 409, kErrorEntityLabelLimitExceeded,
                      "The project holds the greatest number of label overrides.",
                      {{"limit", overrides.limit()}});
  }
  send_json(res, 200, override_json(std::get<anonymization::LabelOverride>(stored)));
}

}  // namespace

void register_mapping_routes(httplib::Server& server, projects::ProjectStore& projects,
                             anonymization::AnonymizationService& service) {
  server.Get(kMappingPath, [&](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (!project_exists(projects, id, res)) return;
    auto mapping = service.project_mapping(id);
    if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) {
      return send_key_problem(res, *problem);
    }
    const auto& entries = std::get<anonymization::ProjectMapping>(mapping).entries;
    // A project that exists but has no entries answers MAPPING_NOT_FOUND, not an empty list.
    if (entries.empty()) {
      return send_error(res, 404, kErrorMappingNotFound, "The project has no mapping.",
                        {{"project_id", id}});
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& entry : entries) list.push_back(entry_json(entry));
    // entry_count equals the length of `entries`.
    send_json(res, 200, {{"entry_count", entries.size()}, {"entries", std::move(list)}});
  });

  server.Get(kMappingExportPath, [&](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // The project record itself is fetched, not just checked, because the JSON file includes its
    // name.
    auto project = projects.get(id);
    if (!project) {
      return send_error(res, 404, kErrorProjectNotFound, "The project does not exist.",
                        {{"project_id", id}});
    }
    const std::string format = req.get_param_value("format");
    // `format` must be exactly "json" or "csv"; an absent parameter is empty and refused.
    if (format != "json" && format != "csv") {
      return send_error(res, 400, kErrorInvalidExportFormat, "`format` must be json or csv.",
                        {{"format", format}});
    }
    auto mapping = service.project_mapping(id);
    if (auto* problem = std::get_if<security::KeyProblem>(&mapping)) {
      return send_key_problem(res, *problem);
    }
    const auto& held = std::get<anonymization::ProjectMapping>(mapping);
    if (held.entries.empty()) {
      return send_error(res, 404, kErrorMappingNotFound, "The project has no mapping.",
                        {{"project_id", id}});
    }
    res.status = 200;
    // The download is named mapping.json or mapping.csv after the checked format.
    res.set_header("Content-Disposition", "attachment; filename=\"mapping." + format + "\"");
    if (format == "json") {
      // The JSON file carries the project's id, its name and the current time.
      res.set_content(
          anonymization::mapping_json_file(held, id, project->name, util::now_iso8601()),
          "application/json");
    } else {
      // The CSV is built using the `lang` parameter, which is empty when absent.
      res.set_content(anonymization::mapping_csv_file(held, req.get_param_value("lang")),
                      "text/csv; charset=utf-8");
    }
  });

  server.Get(kLabelsPath, [&](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (!project_exists(projects, id, res)) return;
    // Key problems are answered before the list is read.
    auto listed = service.label_overrides().list(id);
    if (auto* problem = std::get_if<security::KeyProblem>(&listed)) {
      return send_key_problem(res, *problem);
    }
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& entry : std::get<std::vector<anonymization::LabelOverride>>(listed)) {
      list.push_back(override_json(entry));
    }
    send_json(res, 200,
              {{"overrides", std::move(list)}, {"limit", service.label_overrides().limit()}});
  });

  server.Put(kLabelsPath, [&](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (!project_exists(projects, id, res)) return;
    put_label(req, res, service.label_overrides(), id);
  });

  server.Delete(kLabelPath, [&](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    const std::string override_id = req.matches[2];
    if (!project_exists(projects, id, res)) return;
    // Answers 404 when no override with this id exists in this project.
    if (!service.label_overrides().remove(id, override_id)) {
      return send_error(res, 404, kErrorEntityLabelNotFound, "The label override does not exist.",
                        {{"project_id", id}, {"override_id", override_id}});
    }
    send_json(res, 200, {{"id", override_id}, {"deleted", true}});
  });
}

}  // namespace veskor::backend::api
