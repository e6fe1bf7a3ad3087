// Maps finished API requests to processing-log entries.
#include "processing_log/operation_recorder.hpp"

#include <nlohmann/json.hpp>
#include <regex>

#include "log.hpp"
#include "processing_log/answer_body.hpp"

namespace veskor::backend::processing_log {
namespace {

using Json = nlohmann::json;

// A method, a regex the whole path must match, and the operation it records; group 1 of the regex,
// where present, captures an id.
struct Route {
  const char* method;
  std::regex path;
  const char* operation;
};

// The table is built once; routes are tried in order and the first match wins. regex_match needs
// the whole path, and [^/]+ stops at a slash, so "/api/documents/x/purge" never matches the
// single-id DELETE route.
const std::vector<Route>& routes() {
  static const std::vector<Route> table = {
      {"POST", std::regex(R"(/api/documents/([^/]+)/anonymize)"), "document_anonymized"},
      {"GET", std::regex(R"(/api/documents/([^/]+)/export)"), "document_exported"},
      {"POST", std::regex(R"(/api/anonymization/deanonymize)"), "text_deanonymized"},
      {"POST", std::regex(R"(/api/anonymization/deanonymize-file)"), "file_deanonymized"},
      {"GET", std::regex(R"(/api/projects/([^/]+)/mapping/export)"), "mapping_exported"},
      {"DELETE", std::regex(R"(/api/documents/([^/]+))"), "document_deleted"},
      {"POST", std::regex(R"(/api/documents/([^/]+)/purge)"), "document_purged"},
      {"POST", std::regex(R"(/api/projects)"), "project_created"},
      {"DELETE", std::regex(R"(/api/projects/([^/]+))"), "project_deleted"},
      {"POST", std::regex(R"(/api/rules)"), "rule_created"},
      {"PATCH", std::regex(R"(/api/rules/([^/]+))"), "rule_updated"},
      {"DELETE", std::regex(R"(/api/rules/([^/]+))"), "rule_deleted"},
      {"POST", std::regex(R"(/api/rules/import)"), "rules_imported"},
      {"GET", std::regex(R"(/api/rules/export)"), "rules_exported"},
      {"POST", std::regex(R"(/api/profiles)"), "profile_created"},
      {"PATCH", std::regex(R"(/api/profiles/([^/]+))"), "profile_updated"},
      {"PUT", std::regex(R"(/api/profiles/([^/]+))"), "profile_updated"},
      {"DELETE", std::regex(R"(/api/profiles/([^/]+))"), "profile_deleted"},
      {"POST", std::regex(R"(/api/profiles/([^/]+)/apply)"), "profile_applied"},
      {"POST", std::regex(R"(/api/profiles/apply-preset)"), "profile_applied"},
  };
  return table;
}

// Only string values count; a non-object, a missing key or a value of another type gives nothing.
std::optional<std::string> text_field(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Copies the named number fields of `source` that are there.
void copy_counts(Json& details, const Json& source, std::initializer_list<const char*> keys) {
  // Only number values are copied, so texts in the answer never reach the details.
  if (!source.is_object()) return;
  for (const char* key : keys) {
    const auto found = source.find(key);
    if (found != source.end() && found->is_number()) details[key] = *found;
  }
}

// Only an array's size is kept, under the name `as`; an answer with five "replacements" gives
// details {"replacements": 5}.
void count_array(Json& details, const Json& source, const char* key, const char* as) {
  if (!source.is_object()) return;
  const auto found = source.find(key);
  if (found != source.end() && found->is_array()) details[as] = found->size();
}

// Settings changes are logged only for crash reporting; a body without a string
// "crash_reporting_enabled" records nothing.
std::optional<LogEntry> crash_consent_entry(const httplib::Request& req) {
  const Json body = Json::parse(req.body, nullptr, false);
  const auto value = text_field(body, "crash_reporting_enabled");
  if (!value) return std::nullopt;
  LogEntry entry;
  // Exactly "true" means enabled; any other string is recorded as disabled.
  entry.operation = *value == "true" ? "crash_reporting_enabled" : "crash_reporting_disabled";
  return entry;
}

}  // namespace

std::optional<LogEntry> entry_for_request(
    const httplib::Request& req, const httplib::Response& res,
    const std::function<std::optional<std::string>(const std::string&)>& project_name) {
  // Failed requests and redirects record nothing.
  if (res.status < 200 || res.status >= 300) return std::nullopt;
  // This path is matched before the table and does not use it.
  if (req.method == "PUT" && req.path == "/api/settings") return crash_consent_entry(req);
  const Route* route = nullptr;
  std::smatch match;
  // `match` keeps the groups of the chosen route, which the branches below read as the id.
  for (const Route& candidate : routes()) {
    if (req.method == candidate.method && std::regex_match(req.path, match, candidate.path)) {
      route = &candidate;
      break;
    }
  }
  if (!route) return std::nullopt;
  const std::string operation = route->operation;
  // A body that cannot be decoded becomes a discarded value; it is not an object, so every
  // text_field, copy_counts and count_array on it does nothing.
  const auto body = decoded_answer_body(res);
  const Json answer = body ? Json::parse(*body, nullptr, false) : Json(Json::value_t::discarded);
  // A request body that is not JSON, such as multipart form data, also becomes a discarded value
  // instead of throwing.
  const Json request = Json::parse(req.body, nullptr, false);
  LogEntry entry;
  entry.operation = operation;
  Json details = Json::object();

  if (operation == "document_anonymized") {
    entry.document_id = match[1].str();
    entry.project_id = text_field(answer, "project_id");
    // An answer that is not a JSON object (such as one already compressed
    // for the client) has no counts to take; it must not end the service.
    copy_counts(details, answer.is_object() ? answer.value("stats", Json::object()) : Json::object(),
                {"total_replacements", "unique_entities", "replaced", "entities"});
    count_array(details, answer, "replacements", "replacements");
  } else if (operation == "document_exported") {
    entry.document_id = match[1].str();
    details["format"] = req.get_param_value("format");
  } else if (operation == "text_deanonymized" || operation == "file_deanonymized") {
    // The project comes from the JSON body, else a query parameter; a multipart "project_id" field
    // overrides both.
    entry.project_id = text_field(request, "project_id");
    if (!entry.project_id && req.has_param("project_id")) {
      entry.project_id = req.get_param_value("project_id");
    }
    if (req.is_multipart_form_data() && req.has_file("project_id")) {
      entry.project_id = req.get_file_value("project_id").content;
    }
    if (!entry.project_id) entry.project_id = "default";  // the service's default too
    copy_counts(details, answer, {"replacements_made"});
    count_array(details, answer, "unmatched_placeholders", "unmatched_placeholders");
  } else if (operation == "mapping_exported") {
    entry.project_id = match[1].str();
    details["format"] = req.get_param_value("format");
  } else if (operation == "document_deleted" || operation == "document_purged") {
    // A deleted document is known by its id only.
    entry.document_id = match[1].str();
  } else if (operation == "project_created") {
    entry.project_id = text_field(answer, "id");
  } else if (operation == "project_deleted") {
    entry.project_id = match[1].str();
  } else if (operation.starts_with("rule")) {
    // Routes without a group, such as POST /api/rules, have match.size() of 1, so no rule_id is
    // set for them.
    if (match.size() > 1 && match[1].matched) details["rule_id"] = match[1].str();
    if (auto kind = text_field(answer, "kind")) details["kind"] = *kind;
    if (auto type = text_field(answer, "rule_type")) details["rule_type"] = *type;
    copy_counts(details, answer, {"imported", "skipped", "count"});
    count_array(details, answer, "rules", "rules");
  } else if (operation.starts_with("profile")) {
    if (match.size() > 1 && match[1].matched) details["profile_id"] = match[1].str();
    // The answer's id is used only when the path gave none, as when a profile is created.
    if (auto id = text_field(answer, "id"); id && !details.contains("profile_id")) {
      details["profile_id"] = *id;
    }
  }
  // A deleted project's entry keeps only its id; for every other entry with a project, the name is
  // looked up through the caller's function.
  if (entry.project_id && operation != "project_deleted") {
    entry.project_name = project_name(*entry.project_id);
  }
  // Details are stored only when something was collected; a deleted document's entry has none.
  if (!details.empty()) entry.details_json = details.dump();
  return entry;
}

LogEntry document_created_entry(const documents::Document& document,
                                std::optional<std::string> project_name) {
  // Only the MIME type, the character count and the page count when known are kept, never the
  // document text.
  Json details = {{"mime_type", document.mime_type}, {"char_count", document.char_count}};
  if (document.page_count) details["page_count"] = *document.page_count;
  LogEntry entry;
  entry.operation = "document_created";
  entry.document_id = document.id;
  entry.document_filename = document.filename;
  entry.project_id = document.project_id;
  entry.project_name = std::move(project_name);
  entry.details_json = details.dump();
  return entry;
}

LogEntry detection_entry(const std::string& document_id, const std::vector<std::string>& pii_types) {
  Json by_type = Json::object();
  // Findings are counted per kind: {"EMAIL","PHONE","EMAIL"} gives detections 3 and types
  // {"EMAIL":2,"PHONE":1}; with no findings the types key is left out.
  for (const std::string& type : pii_types) by_type[type] = by_type.value(type, 0) + 1;
  Json details = {{"detections", pii_types.size()}};
  if (!by_type.empty()) details["types"] = std::move(by_type);
  LogEntry entry;
  entry.operation = "detection_completed";
  entry.document_id = document_id;
  entry.details_json = details.dump();
  return entry;
}

// The handler keeps references to `log` and `projects`, so both must outlive the server's request
// handling.
void install_operation_recorder(httplib::Server& server, ProcessingLog& log,
                                projects::ProjectStore& projects) {
  // Runs once the handler has answered and before the answer is sent, so a
  // client that sees the answer finds the entry already in the log.
  server.set_post_routing_handler([&log, &projects](const httplib::Request& req,
                                                    httplib::Response& res) {
    // The answer is final here: a failure to record must not end the service.
    try {
      auto entry = entry_for_request(req, res, [&projects](const std::string& id) { return projects.name_of(id); });
      // record() catches and logs its own write failures; the catch here covers what fails while
      // the entry is built.
      if (entry) log.record(std::move(*entry));
    } catch (const std::exception& e) {
      log_line(std::string("the processing log could not record an operation: ") + e.what());
    }
  });
}

}  // namespace veskor::backend::processing_log
