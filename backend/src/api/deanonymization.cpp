/*
 * Turns HTTP requests into calls on the deanonymization service, which puts a project's
 * placeholders back into posted text or an uploaded file, and turns the answers into JSON. Both
 * handlers first check the request, then confirm that the project exists in the project store,
 * then call the service. The service's variant result holds a storage-key problem, for files an
 * extraction error, or the restored answer. put_restored writes the fields both answers share, and
 * send_restored marks every successful answer as not cacheable.
 */
#include "api/deanonymization.hpp"

#include <sodium.h>

#include "api/answers.hpp"
#include "api/documents.hpp"
#include "api/projects.hpp"
#include "api/request_body.hpp"
#include "api/security.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

using deanonymization::RestoredText;

// Encodes arbitrary bytes as standard padded base64 through libsodium; for example, the three
// bytes "abc" become "YWJj".
std::string base64_of(std::string_view bytes) {
  // The computed length includes one byte for the NUL that libsodium writes: for 3 input bytes it
  // is 5, and the string is cut back to 4 below.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

// Spans are written as {begin, end} pairs in the order the service lists them.
void put_restored(nlohmann::ordered_json& body, const RestoredText& text) {
  body["restored_text"] = text.restored_text;
  body["replacements_made"] = text.replacements_made;
  body["unmatched_placeholders"] = text.unmatched_placeholders;
  nlohmann::ordered_json spans = nlohmann::ordered_json::array();
  for (const deanonymization::PlaceholderSpan& span : text.placeholder_spans) {
    spans.push_back({{"begin", span.begin}, {"end", span.end}});
  }
  body["placeholder_spans"] = std::move(spans);
}

// Writes the 404 itself for an unknown project, so a caller only has to return when this answers
// false.
bool project_known(const std::string& project_id, projects::ProjectStore& projects, httplib::Response& res) {
  if (projects.get(project_id)) return true;
  send_error(res, 404, kErrorProjectNotFound, "The project does not exist.", {{"project_id", project_id}});
  return false;
}

// Every successful restore passes through here, so no answer that holds restored text goes out
// without no-store.
void send_restored(httplib::Response& res, const nlohmann::ordered_json& body) {
  res.set_header("Cache-Control", "no-store");
  send_json(res, 200, body);
}

void restore_text(const httplib::Request& req, httplib::Response& res, projects::ProjectStore& projects,
                  deanonymization::DeanonymizationService& service) {
  auto body = json_object_body(req, res);
  if (!body) return;
  const auto project = project_of(*body, res);
  if (!project) return;
  const std::string& project_id = *project;
  const auto text = body->find("text");
  if (text == body->end() || !text->is_string()) {
    return send_error(res, 400, kErrorInvalidRequestBody, "`text` must be text.");
  }
  // The body is checked before the project lookup, so a malformed body answers 400 even for an
  // unknown project.
  if (!project_known(project_id, projects, res)) return;
  auto restored = service.restore_text(project_id, text->get_ref<const std::string&>());
  // After a key problem has been answered, the variant can only hold RestoredText, which std::get
  // below relies on.
  if (auto* problem = std::get_if<security::KeyProblem>(&restored)) return send_key_problem(res, *problem);
  const RestoredText& answer = std::get<RestoredText>(restored);
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  put_restored(out, answer);
  out["exact_restore"] = answer.exact_restore;
  send_restored(res, out);
}

void restore_file(const httplib::Request& req, httplib::Response& res, projects::ProjectStore& projects,
                  deanonymization::DeanonymizationService& service) {
  if (!req.is_multipart_form_data() || !req.has_file("file")) {
    return send_error(res, 400, kErrorInvalidRequestBody,
                      "The request must be multipart form data with the file in `file`.");
  }
  // Reads a multipart part as text; a missing part gives an empty string, which the checks below
  // treat as absent.
  auto field = [&req](const char* name) {
    return req.has_file(name) ? req.get_file_value(name).content : std::string();
  };
  std::string project_id = field("project_id");
  // An empty or missing project_id falls back to the default project, unlike the text route, where
  // project_of decides.
  if (project_id.empty()) project_id = projects::kDefaultProjectId;
  // Placeholders whose brackets went missing are restored either way; the
  // field is still checked for the callers that send it.
  const std::string bracketless = field("allow_bracketless");
  // Only an empty value, "true" or "false" is let through; past this check the value is not used.
  if (!bracketless.empty() && bracketless != "true" && bracketless != "false") {
    return send_error(res, 400, kErrorInvalidRequestBody, "`allow_bracketless` must be \"true\" or \"false\".");
  }
  if (!project_known(project_id, projects, res)) return;

  // This part is sure to exist because has_file("file") was checked at the top.
  const httplib::MultipartFormData file = req.get_file_value("file");
  auto restored = service.restore_file(project_id, file.content, file.filename, file.content_type);
  if (auto* problem = std::get_if<security::KeyProblem>(&restored)) return send_key_problem(res, *problem);
  if (auto* error = std::get_if<extraction::ExtractionError>(&restored)) return send_extraction_error(res, *error);
  // With the key problem and the extraction error handled, the remaining alternative is the
  // restored answer.
  const auto& answer = std::get<deanonymization::RestoredFileAnswer>(restored);

  nlohmann::ordered_json out = {{"input_text", answer.input_text}};
  put_restored(out, answer.text);
  // `download` is null when the service produced no restored file; otherwise the file bytes travel
  // base64-encoded inside the JSON.
  if (answer.download) {
    out["download"] = {{"file_base64", base64_of(answer.download->bytes)},
                       {"mime_type", answer.download->mime_type},
                       {"filename", answer.download->filename},
                       {"format", answer.download->format}};
  } else {
    out["download"] = nullptr;
  }
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const auto& warning : answer.warnings) {
    nlohmann::ordered_json item = {{"code", warning.code}, {"message", warning.message}};
    // `params` is left out, rather than sent empty, for warnings that have no parameters.
    if (!warning.params.empty()) item["params"] = warning.params;
    warnings.push_back(std::move(item));
  }
  out["warnings"] = std::move(warnings);
  out["exact_restore"] = answer.text.exact_restore;
  send_restored(res, out);
}

}  // namespace

void register_deanonymization_routes(httplib::Server& server, projects::ProjectStore& projects,
                                     deanonymization::DeanonymizationService& service) {
  server.Post("/api/anonymization/deanonymize", [&](const httplib::Request& req, httplib::Response& res) {
    restore_text(req, res, projects, service);
  });
  server.Post("/api/anonymization/deanonymize-file", [&](const httplib::Request& req, httplib::Response& res) {
    restore_file(req, res, projects, service);
  });
}

}  // namespace veskor::backend::api
