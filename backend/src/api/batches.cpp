/*
 * Registers the batch routes. Handlers read a JSON object body with json_object_body and check its
 * fields, answering INVALID_REQUEST_BODY before any store is touched; unknown batches answer
 * BATCH_NOT_FOUND. Creation goes through BatchService, which may answer a key problem or a
 * preflight refusal. Listing, reading, status changes, item updates and deletion use the service's
 * BatchStore directly.
 */
#include "api/batches.hpp"

#include <optional>

#include "api/answers.hpp"
#include "api/documents.hpp"
#include "api/projects.hpp"
#include "api/request_body.hpp"
#include "api/security.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

using batches::Batch;

constexpr const char* kBatchPath = R"(/api/batches/([^/]+))";
constexpr const char* kItemPath = R"(/api/batches/([^/]+)/items/([^/]+))";
// The page cuts item error codes to this length.
constexpr std::size_t kMaxErrorCodeChars = 64;
// Counted in bytes of the UTF-8 string, not characters, since the check below compares size().
constexpr std::size_t kMaxFilenameBytes = 1024;

void send_batch_not_found(httplib::Response& res, const std::string& id) {
  send_error(res, 404, kErrorBatchNotFound, "The batch does not exist.", {{"batch_id", id}});
}

// The items of a creation request, or nothing after answering the refusal.
std::optional<std::vector<batches::NewItem>> items_of(const nlohmann::json& body, httplib::Response& res) {
  // An absent items key, a value that is not an array, or an empty array all answer 400.
  const auto items = body.find("items");
  if (items == body.end() || !items->is_array() || items->empty()) {
    send_error(res, 400, kErrorInvalidRequestBody, "`items` must be a non-empty list of files.");
    return std::nullopt;
  }
  std::vector<batches::NewItem> out;
  for (const nlohmann::json& item : *items) {
    // An item must be an object with a non-empty filename of at most 1024 bytes and an integer
    // size_bytes of 0 or more; one failing item, such as a size of 10.5 or -1, refuses the whole
    // request and keeps none.
    const bool ok = item.is_object() && item.contains("filename") && item["filename"].is_string() &&
                    !item["filename"].get_ref<const std::string&>().empty() &&
                    item["filename"].get_ref<const std::string&>().size() <= kMaxFilenameBytes &&
                    item.contains("size_bytes") && item["size_bytes"].is_number_integer() &&
                    item["size_bytes"].get<std::int64_t>() >= 0;
    if (!ok) {
      send_error(res, 400, kErrorInvalidRequestBody,
                 "Each item must have a `filename` and a whole, non-negative `size_bytes`.");
      return std::nullopt;
    }
    // Items are kept in the order sent.
    out.push_back({item["filename"].get<std::string>(), item["size_bytes"].get<std::int64_t>()});
  }
  return out;
}

void create(const httplib::Request& req, httplib::Response& res, projects::ProjectStore& projects,
            batches::BatchService& service) {
  // Body, project id and items are checked before the project lookup, so a malformed request
  // naming an unknown project answers 400, not 404.
  auto body = json_object_body(req, res);
  if (!body) return;
  const auto project = project_of(*body, res);
  if (!project) return;
  const std::string& project_id = *project;
  const auto items = items_of(*body, res);
  if (!items) return;
  if (!projects.get(project_id)) {
    return send_error(res, 404, kErrorProjectNotFound, "The project does not exist.", {{"project_id", project_id}});
  }
  auto made = service.create(project_id, *items);
  if (auto* problem = std::get_if<security::KeyProblem>(&made)) return send_key_problem(res, *problem);
  if (auto* refusal = std::get_if<batches::PreflightRefusal>(&made)) {
    // Any reason other than "file_too_large" answers 507, and the refusal's own detail and context
    // are passed through.
    const int status = refusal->reason == "file_too_large" ? 413 : 507;
    return send_error(res, status, kErrorBatchPreflightFailed, refusal->detail, refusal->context);
  }
  send_json(res, 201, to_json(std::get<Batch>(made)));
}

void list(const httplib::Request& req, httplib::Response& res, batches::BatchStore& store) {
  // An absent or empty parameter means no filter, so ?status= lists batches of every status.
  auto filter = [&](const char* name) -> std::optional<std::string> {
    if (!req.has_param(name) || req.get_param_value(name).empty()) return std::nullopt;
    return req.get_param_value(name);
  };
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Batch& batch : store.list(filter("project_id"), filter("status"))) list.push_back(to_json(batch));
  send_json(res, 200, {{"batches", std::move(list)}});
}

void update_status(const httplib::Request& req, httplib::Response& res, batches::BatchStore& store) {
  const std::string id = req.matches[1];
  auto body = json_object_body(req, res);
  if (!body) return;
  const auto status = body->find("status");
  // Which values count is decided by is_batch_status; anything else, or a non-string status,
  // answers 400.
  if (status == body->end() || !status->is_string() || !batches::is_batch_status(status->get<std::string>())) {
    return send_error(res, 400, kErrorInvalidRequestBody,
                      "`status` must be \"running\", \"completed\" or \"cancelled\".");
  }
  auto batch = store.set_status(id, status->get<std::string>());
  if (!batch) return send_batch_not_found(res, id);
  send_json(res, 200, to_json(*batch));
}

void update_item(const httplib::Request& req, httplib::Response& res, batches::BatchStore& store) {
  const std::string batch_id = req.matches[1];
  const std::string item_id = req.matches[2];
  auto body = json_object_body(req, res);
  if (!body) return;
  const auto status = body->find("status");
  if (status == body->end() || !status->is_string() || !batches::is_item_status(status->get<std::string>())) {
    return send_error(res, 400, kErrorInvalidRequestBody,
                      "`status` must be one of \"queued\", \"uploaded\", \"detecting\", \"detected\", \"failed\".");
  }
  std::optional<std::string> error_code;
  // An absent or null error_code stays unset; a given one must be a string of 1 to 64 bytes, since
  // size() counts bytes.
  if (const auto code = body->find("error_code"); code != body->end() && !code->is_null()) {
    if (!code->is_string() || code->get_ref<const std::string&>().empty() ||
        code->get_ref<const std::string&>().size() > kMaxErrorCodeChars) {
      return send_error(res, 400, kErrorInvalidRequestBody, "`error_code` must be a code of at most 64 characters.");
    }
    error_code = code->get<std::string>();
  }
  // The batch is checked first, so an unknown batch answers BATCH_NOT_FOUND and an empty answer
  // from update_item can only mean the item is missing.
  if (!store.get(batch_id)) return send_batch_not_found(res, batch_id);
  auto batch = store.update_item(batch_id, item_id, status->get<std::string>(), error_code);
  if (!batch) {
    return send_error(res, 404, kErrorBatchItemNotFound, "The batch holds no such item.",
                      {{"batch_id", batch_id}, {"item_id", item_id}});
  }
  send_json(res, 200, to_json(*batch));
}

}  // namespace

void register_batch_routes(httplib::Server& server, projects::ProjectStore& projects,
                           batches::BatchService& service) {
  // The handlers capture the store, projects and service by reference, so all three must outlive
  // the server.
  batches::BatchStore& store = service.store();
  server.Get("/api/batches", [&store](const httplib::Request& req, httplib::Response& res) { list(req, res, store); });
  server.Post("/api/batches", [&projects, &service](const httplib::Request& req, httplib::Response& res) {
    create(req, res, projects, service);
  });
  server.Get(kBatchPath, [&store](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    auto batch = store.get(id);
    if (!batch) return send_batch_not_found(res, id);
    send_json(res, 200, to_json(*batch));
  });
  server.Patch(kBatchPath, [&store](const httplib::Request& req, httplib::Response& res) {
    update_status(req, res, store);
  });
  server.Delete(kBatchPath, [&store](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    if (!store.remove(id)) return send_batch_not_found(res, id);
    send_json(res, 200, nlohmann::ordered_json{{"id", id}, {"deleted", true}});
  });
  server.Patch(kItemPath, [&store](const httplib::Request& req, httplib::Response& res) {
    update_item(req, res, store);
  });
}

}  // namespace veskor::backend::api
