#pragma once

// Records the operations of the API in the processing log from each
// successful request and its answer: which operation (by method and path),
// the project and document it touched, and counts and kinds chosen here
// field by field, never texts of a document.

#include <httplib.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "documents/document_store.hpp"
#include "processing_log/processing_log.hpp"
#include "projects/project_store.hpp"

namespace veskor::backend::processing_log {

// The entry a finished request makes, or nothing when it records nothing
// (a failed request, a read, a path without an operation). `project_name`
// looks a project's name up by its id.
std::optional<LogEntry> entry_for_request(
    const httplib::Request& req, const httplib::Response& res,
    const std::function<std::optional<std::string>(const std::string&)>& project_name);

// The entry of a stored new document (pasted, a sample or uploaded); it is
// written in the document's own transaction, so both are stored or neither.
LogEntry document_created_entry(const documents::Document& document,
                                std::optional<std::string> project_name);

// The entry of a completed detection run (its answer is a stream, so it is
// recorded where the run stores its findings): the number of findings and
// how many there are of each kind.
LogEntry detection_entry(const std::string& document_id, const std::vector<std::string>& pii_types);

// Installs the recorder as the server's post-routing handler.
void install_operation_recorder(httplib::Server& server, ProcessingLog& log,
                                projects::ProjectStore& projects);

}  // namespace veskor::backend::processing_log
