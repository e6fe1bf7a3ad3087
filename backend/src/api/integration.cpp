// Routes of the local integration: the host hands over the integration
// token, and outside tools that present it add documents.
#include "api/integration.hpp"

#include <memory>

#include "api/answers.hpp"
#include "api/request_body.hpp"
#include "api/security.hpp"
#include "extraction/extract.hpp"
#include "held_connections/held_connections.hpp"
#include "projects/project_store.hpp"
#include "integration/integration_token.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

using integration::IntegrationToken;

void set_token(const httplib::Request& req, httplib::Response& res, IntegrationToken& token) {
  auto body = json_object_body(req, res);
  if (!body) return;
  const auto value = body->find("token");
  if (value == body->end() || !(value->is_null() || value->is_string())) {
    return send_error(res, 400, kErrorInvalidRequestBody, "`token` must be text or null.");
  }
  std::optional<std::string> next;
  if (value->is_string()) next = value->get<std::string>();
  const bool set = next && !next->empty();
  token.set(std::move(next));
  send_json(res, 200, nlohmann::ordered_json{{"token_set", set}});
}

// The document an outside tool hands over: pasted text or an uploaded file.
std::optional<documents::NewDocument> new_document(const httplib::Request& req, httplib::Response& res) {
  documents::NewDocument document;
  document.project_id = projects::kDefaultProjectId;
  if (req.is_multipart_form_data()) {
    if (!req.has_file("file")) {
      send_error(res, 400, kErrorInvalidRequestBody, "The file must be sent in `file`.");
      return std::nullopt;
    }
    const httplib::MultipartFormData file = req.get_file_value("file");
    extraction::ExtractionResult result = extraction::extract(file.content, file.filename, file.content_type);
    if (!result.ok()) {
      const int status = result.error().code == extraction::kUnsupportedFileType ? 415 : 422;
      send_error(res, status, result.error().code, result.error().detail);
      return std::nullopt;
    }
    document.text = std::move(result.document().text);
    document.original_bytes = file.content;
    document.filename = file.filename.empty() ? std::string("document") : file.filename;
    document.mime_type = result.document().mime_type;
    document.page_count = result.document().page_count;
    return document;
  }
  auto body = json_object_body(req, res);
  if (!body) return std::nullopt;
  const auto text = body->find("text");
  if (text == body->end() || !text->is_string() || text->get_ref<const std::string&>().empty()) {
    send_error(res, 400, kErrorInvalidRequestBody, "`text` must be text that is not empty.");
    return std::nullopt;
  }
  const auto name = body->find("filename");
  document.text = text->get<std::string>();
  document.original_bytes = document.text;
  document.filename = name != body->end() && name->is_string() && !name->get_ref<const std::string&>().empty()
                          ? name->get<std::string>()
                          : std::string("pasted-text.txt");
  document.mime_type = "text/plain";
  return document;
}

// The request with its body read through `read`: the text of a JSON body,
// or the parts of a multipart one. False when the body could not be read
// (cut off, or past the body cap).
bool read_body(httplib::Request& req, const httplib::ContentReader& read) {
  if (!req.is_multipart_form_data()) {
    return read([&req](const char* data, std::size_t length) {
      req.body.append(data, length);
      return true;
    });
  }
  httplib::MultipartFormDataMap::iterator part = req.files.end();
  return read(
      [&](const httplib::MultipartFormData& header) {
        part = req.files.emplace(header.name, header);
        return true;
      },
      [&](const char* data, std::size_t length) {
        if (part != req.files.end()) part->second.content.append(data, length);
        return true;
      });
}

// The token is checked before any body byte is read: a refused request's
// body stays unread, and its connection is closed after the answer.
void add_document(const httplib::Request& head, httplib::Response& res, const httplib::ContentReader& read,
                  const IntegrationToken& token, documents::DocumentStore& store, security::StorageKeyService& keys) {
  std::optional<std::string> presented;
  if (head.has_header(integration::kIntegrationTokenHeader))
    presented = head.get_header_value(integration::kIntegrationTokenHeader);
  if (!token.admits(presented)) {
    HeldConnectionsServer::close_after_answer();
    res.set_header("Connection", "close");
    return send_error(res, 401, kErrorUnauthorized, "Missing or invalid integration token.");
  }
  // A connection that showed the token no longer counts against the cap on
  // connections without credentials.
  HeldConnectionsServer::mark_proven();
  if (keys.key_recovery_needed()) return send_key_problem(res, security::KeyProblem::KeyRecoveryRequired);
  httplib::Request req = head;
  if (!read_body(req, read)) {
    // Answered by the server's error handler (413 when past the body cap).
    res.status = 400;
    return;
  }
  auto document = new_document(req, res);
  if (!document) return;
  try {
    send_json(res, 201, nlohmann::ordered_json{{"id", store.create(*document).id}});
  } catch (const documents::SealingError& error) {
    send_key_problem(res, error.problem());
  } catch (const documents::UnknownProject&) {
    send_error(res, 404, "PROJECT_NOT_FOUND", "The project does not exist.");
  }
}

}  // namespace

void register_integration_routes(httplib::Server& server, documents::DocumentStore& documents,
                                 security::StorageKeyService& keys) {
  auto token = std::make_shared<IntegrationToken>(integration::integration_token_from_environment());
  server.Post("/api/integration/token", [token](const httplib::Request& req, httplib::Response& res) {
    set_token(req, res, *token);
  });
  server.Post(kIntegrationDocumentsPath, [token, &documents, &keys](const httplib::Request& req, httplib::Response& res,
                                                                   const httplib::ContentReader& read) {
    add_document(req, res, read, *token, documents, keys);
  });
}

}  // namespace veskor::backend::api
