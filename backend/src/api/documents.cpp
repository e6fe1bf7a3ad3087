/*
 * Registers the HTTP routes that take documents in (pasted text, the built-in sample letter, an
 * uploaded file) and that read, delete and purge stored ones. The three intake handlers share one
 * Intake, and each works in the same order: parse and check the request, confirm the storage key
 * and the project through intake_allowed, build a NewDocument, then hand it to store_and_answer.
 * That function creates the row and its processing-log entry in one transaction. Uploads first
 * pass the file through extraction, and an upload tied to a batch item marks that item in the same
 * transaction. Every refusal sends its answer and returns before anything is stored.
 */
#include "api/documents.hpp"

#include <functional>
#include <memory>
#include <optional>

#include "api/answers.hpp"
#include "api/projects.hpp"
#include "api/request_body.hpp"
#include "documents/sample_letters.hpp"
#include "extraction/extract.hpp"
#include "processing_log/operation_recorder.hpp"
#include "server/errors.hpp"
#include "util/utf16.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::api {
namespace {

// The single capture group is read as req.matches[1] by the GET and DELETE routes, and [^/]+ keeps
// the id to one path segment.
constexpr const char* kDocumentPath = R"(/api/documents/([^/]+))";
constexpr const char* kPurgePath = R"(/api/documents/([^/]+)/purge)";
// Used when a paste gives no filename, a null one, or one that is only whitespace.
constexpr const char* kPastedFilename = "pasted-text.txt";
constexpr const char* kPlainText = "text/plain";

// The longest text a document may hold, in UTF-16 code units.
std::int64_t max_text_chars() { return extraction::ExtractionLimits{}.max_text_chars; }

// Context values of extraction errors are text; whole numbers become numbers.
nlohmann::ordered_json context_of(const std::map<std::string, std::string>& values) {
  // An ordered object keeps the keys in the map's sorted order in the answer.
  nlohmann::ordered_json context = nlohmann::ordered_json::object();
  for (const auto& [key, value] : values) {
    // Only 1 to 18 plain digits become a number. Eighteen digits always fit in int64, so
    // std::stoll cannot overflow. For example "52428800" becomes 52428800, while "-5", "1.5" and
    // "" stay text because '-' and '.' are not digits and empty is excluded.
    const bool number = !value.empty() && value.size() < 19 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    context[key] =
        number ? nlohmann::ordered_json(std::stoll(value)) : nlohmann::ordered_json(value);
  }
  return context;
}

// Any code not named here, such as a password-protected or scanned file, falls through to 422.
int status_of_extraction_error(const std::string& code) {
  if (code == extraction::kUnsupportedFileType) return 415;
  if (code == extraction::kDocumentTooLarge || code == extraction::kDocumentTextTooLong) {
    return 413;
  }
  return 422;
}

// The checks every intake makes before any work: the storage key and the
// project. Answers the project's name, or none when the intake is refused.
std::optional<std::string> intake_allowed(const std::string& project_id, projects::ProjectStore& projects,
                                          security::StorageKeyService& keys, httplib::Response& res) {
  // The key is checked before the project, so while recovery is needed even an unknown project
  // gets the key answer.
  if (keys.key_recovery_needed()) {
    send_key_problem(res, security::KeyProblem::KeyRecoveryRequired);
    return std::nullopt;
  }
  std::optional<std::string> name = projects.name_of(project_id);
  // The 404 is sent here and the empty optional is still returned, so the caller only has to
  // return.
  if (!name) {
    send_error(res, 404, kErrorProjectNotFound, "The project does not exist.",
               {{"project_id", project_id}});
  }
  return name;
}

// utf16_length counts UTF-16 code units, so a character outside the Basic Multilingual Plane
// counts as 2 against the limit. Over the limit, this answers 413 with both numbers as context.
bool text_fits(const std::string& text, httplib::Response& res) {
  const auto chars = static_cast<std::int64_t>(util::utf16_length(text));
  if (chars <= max_text_chars()) return true;
  send_error(res, 413, extraction::kDocumentTextTooLong,
             "The document contains more text than can be processed.",
             {{"char_count", chars}, {"max_chars", max_text_chars()}});
  return false;
}

// What an intake needs to store a document and log its creation.
struct Intake {
  // The store that creates the row; its create callback runs inside the row's transaction.
  documents::DocumentStore& store;
  projects::ProjectStore& projects;
  security::StorageKeyService& keys;
  processing_log::ProcessingLog& log;
  // May be null; only upload reads it, and only when a batch_item_id is given.
  batches::BatchStore* batches;
};

// Stores the document together with its processing-log entry and answers
// its record, or the reason it was not stored. `along` writes in the same
// transaction.
void store_and_answer(Intake& intake, const documents::NewDocument& document, const std::string& project_name,
                      httplib::Response& res, const documents::DocumentStore::AlongWithRow& along = nullptr) {
  // Had before the transaction: it takes a database session.
  const auto log_keys = intake.log.keys();
  try {
    // The callback runs inside create's transaction. `along` writes first, then the log entry, so
    // a failure in either leaves neither the row nor the entry.
    const documents::Document made = intake.store.create(
        document, [&](storage::Connection& connection, const documents::Document& row) {
          if (along) along(connection, row);
          intake.log.append(connection, processing_log::document_created_entry(row, project_name),
                            log_keys);
        });
    // The 201 answer carries the record as stored, including the id the store assigned.
    send_json(res, 201, to_json(made));
  } catch (const documents::UnknownProject&) {
    // The same 404 that intake_allowed sends, here raised by the store itself.
    send_error(res, 404, kErrorProjectNotFound, "The project does not exist.",
               {{"project_id", document.project_id}});
  } catch (const documents::SealingError& error) {
    // A missing key gets the key answer. Any other sealing problem becomes a 500, and the document
    // is not saved.
    if (error.problem() == security::KeyProblem::KeyRecoveryRequired) {
      send_key_problem(res, error.problem());
    } else {
      send_error(res, 500, kErrorEncryptionFailed,
                 "The document could not be encrypted and was not saved.");
    }
  }
}

std::string form_value(const httplib::Request& req, const char* name) {
  // Gives an empty string when the field is absent, so callers treat absent and empty alike.
  return req.has_file(name) ? req.get_file_value(name).content : std::string();
}

void paste(const httplib::Request& req, httplib::Response& res, Intake& intake) {
  auto body = json_object_body(req, res);
  if (!body) return;
  const auto text = body->find("text");
  if (text == body->end() || !text->is_string()) {
    return send_error(res, 400, kErrorInvalidRequestBody, "`text` must be text.");
  }
  // Text made only of whitespace is refused, but the text is stored as sent, untrimmed.
  if (util::trim_unicode_whitespace(text->get_ref<const std::string&>()).empty()) {
    return send_error(res, 400, kErrorInvalidRequestBody, "`text` must not be empty.");
  }
  std::string filename = kPastedFilename;
  if (const auto name = body->find("filename"); name != body->end() && !name->is_null()) {
    if (!name->is_string()) {
      return send_error(res, 400, kErrorInvalidRequestBody, "`filename` must be text.");
    }
    // The filename is trimmed. For example " a.txt " becomes "a.txt", and a name of only spaces
    // keeps "pasted-text.txt".
    const std::string given(util::trim_unicode_whitespace(name->get<std::string>()));
    if (!given.empty()) filename = given;
  }
  const auto project_id = project_of(*body, res);
  if (!project_id) return;
  const auto project_name = intake_allowed(*project_id, intake.projects, intake.keys, res);
  // The length check runs only after the project checks, so an overlong paste to an unknown
  // project answers 404, not 413.
  if (!project_name || !text_fits(*text, res)) return;
  documents::NewDocument document;
  document.project_id = *project_id;
  document.text = text->get<std::string>();
  // For pasted text the original bytes are the text itself.
  document.original_bytes = document.text;
  document.filename = filename;
  document.mime_type = kPlainText;
  store_and_answer(intake, document, *project_name, res);
}

void sample(const httplib::Request& req, httplib::Response& res, Intake& intake) {
  auto body = json_object_body(req, res);
  if (!body) return;
  std::string lang = "en";
  // An absent or null lang keeps "en"; any other value, including a non-string, is refused with
  // 400.
  if (const auto value = body->find("lang"); value != body->end() && !value->is_null()) {
    if (!value->is_string() || (*value != "de" && *value != "en")) {
      return send_error(res, 400, kErrorInvalidRequestBody, "`lang` must be \"de\" or \"en\".");
    }
    lang = value->get<std::string>();
  }
  const auto project_id = project_of(*body, res);
  if (!project_id) return;
  const auto project_name = intake_allowed(*project_id, intake.projects, intake.keys, res);
  if (!project_name) return;
  const documents::SampleLetter letter = documents::sample_letter(lang);
  documents::NewDocument document;
  document.project_id = *project_id;
  document.text = letter.text;
  document.original_bytes = letter.text;
  document.filename = letter.filename;
  document.mime_type = kPlainText;
  store_and_answer(intake, document, *project_name, res);
}

void upload(const httplib::Request& req, httplib::Response& res, Intake& intake) {
  batches::BatchStore* batches = intake.batches;
  // Only multipart bodies with a `file` part are read; a JSON body is refused here.
  if (!req.is_multipart_form_data() || !req.has_file("file")) {
    return send_error(res, 400, kErrorInvalidRequestBody,
                      "The request must be multipart form data with the file in `file`.");
  }
  std::string project_id = form_value(req, "project_id");
  // An absent or empty project_id falls back to the default project.
  if (project_id.empty()) project_id = projects::kDefaultProjectId;
  const auto project_name = intake_allowed(project_id, intake.projects, intake.keys, res);
  if (!project_name) return;
  const std::string batch_item_id = form_value(req, "batch_item_id");
  if (!batch_item_id.empty()) {
    // With no batch store, item_project is empty, and an empty optional never equals a string. So
    // an item id is refused when batches are absent, when the item is unknown, or when it belongs
    // to another project, all before the file is extracted.
    const auto item_project = batches ? batches->item_project(batch_item_id) : std::nullopt;
    if (item_project != project_id) {
      return send_error(res, 404, kErrorBatchItemNotFound, "The batch item does not exist in this project.",
                        {{"batch_item_id", batch_item_id}});
    }
  }

  const httplib::MultipartFormData file = req.get_file_value("file");
  extraction::ExtractionResult result =
      extraction::extract(file.content, file.filename, file.content_type);
  // Extraction failures answer through send_extraction_error, so paths share one status mapping.
  if (!result.ok()) return send_extraction_error(res, result.error());
  extraction::ExtractedDocument& extracted = result.document();
  documents::NewDocument document;
  document.project_id = project_id;
  // The text is moved out of the result, which is not used for it again.
  document.text = std::move(extracted.text);
  document.original_bytes = file.content;
  // An upload without a filename is stored as "document".
  document.filename = file.filename.empty() ? std::string("document") : file.filename;
  document.mime_type = extracted.mime_type;
  document.page_count = extracted.page_count;
  for (extraction::ExtractionWarning& w : extracted.warnings) {
    document.warnings.push_back({std::move(w.code), std::move(w.message), std::move(w.params)});
  }
  // An empty method leaves NewDocument's own default in place.
  if (!extracted.extraction_method.empty())
    document.extraction_method = extracted.extraction_method;
  // Without a batch item the document is stored without an extra write.
  if (batch_item_id.empty()) return store_and_answer(intake, document, *project_name, res);
  // The item is marked in the document's own transaction: a crash never
  // leaves a stored document whose item still waits for its upload.
  store_and_answer(intake, document, *project_name, res, [&](storage::Connection& connection,
                                                              const documents::Document& made) {
    // batches is non-null here, because a non-empty batch_item_id only gets past the check above
    // when the store exists.
    batches->mark_uploaded(connection, batch_item_id, made.id);
  });
}

}  // namespace

void send_extraction_error(httplib::Response& res, const extraction::ExtractionError& error) {
  // The status comes from the error code; the context turns digit strings into numbers.
  send_error(res, status_of_extraction_error(error.code), error.code, error.detail, context_of(error.context));
}

void register_documents_routes(httplib::Server& server, documents::DocumentStore& store,
                               projects::ProjectStore& projects,
                               security::StorageKeyService& keys,
                               processing_log::ProcessingLog& log, batches::BatchStore* batches) {
  // One Intake is shared by the three intake lambdas through the shared pointer. Its references
  // point at the caller's objects, which must outlive the server.
  auto intake = std::make_shared<Intake>(Intake{store, projects, keys, log, batches});
  server.Post("/api/documents/paste", [intake](const httplib::Request& req, httplib::Response& res) {
    paste(req, res, *intake);
  });
  server.Post("/api/documents/sample", [intake](const httplib::Request& req, httplib::Response& res) {
    sample(req, res, *intake);
  });
  server.Post("/api/documents/upload", [intake](const httplib::Request& req, httplib::Response& res) {
    upload(req, res, *intake);
  });

  server.Get(kDocumentPath, [&store](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    auto document = store.get(id);
    if (!document) return send_document_not_found(res, id);
    send_json(res, 200, to_json(*document));
  });

  server.Delete(kDocumentPath, [&store, &log](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // Entries of older form keep the name in their chain; they are sealed
    // first, so the name can leave them.
    log.seal_legacy_entries();
    const bool removed = store.remove(id, [&id](storage::Connection& connection) {
      // Runs inside remove's transaction, so the name is forgotten only if the document is
      // actually removed.
      processing_log::ProcessingLog::forget_document_name(connection, id);
    });
    // An unknown id answers 404 even though the legacy sealing above has already run.
    if (!removed) return send_document_not_found(res, id);
    send_json(res, 200, nlohmann::ordered_json{{"id", id}, {"deleted", true}});
  });

  server.Post(kPurgePath, [&store](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // An empty body is allowed and means purge_mapping is false; a non-empty body must be a JSON
    // object.
    bool purge_mapping = false;
    if (!req.body.empty()) {
      auto body = json_object_body(req, res);
      if (!body) return;
      const auto value = body->find("purge_mapping");
      if (value != body->end() && !value->is_null()) {
        if (!value->is_boolean()) {
          return send_error(res, 400, kErrorInvalidRequestBody,
                            "`purge_mapping` must be true or false.");
        }
        purge_mapping = value->get<bool>();
      }
    }
    if (purge_mapping) {
      // The mapping belongs to the whole project; removing it here would
      // take other documents' placeholders with it. Refused rather than
      // answered as done.
      return send_error(res, 501, "PURGE_MAPPING_UNSUPPORTED",
                        "Purging the project's mapping together with a document is not available.");
    }
    // purge answers false for an unknown id, which becomes the 404.
    if (!store.purge(id)) return send_document_not_found(res, id);
    send_json(res, 200, nlohmann::ordered_json{{"id", id}, {"status", documents::kStatusPurged}});
  });
}

}  // namespace veskor::backend::api
