#pragma once

#include <httplib.h>

#include "deanonymization/deanonymization_service.hpp"
#include "projects/project_store.hpp"

namespace veskor::backend::api {

// POST /api/anonymization/deanonymize {project_id, text}: the text with the
//   project's placeholders put back: {restored_text, replacements_made,
//   unmatched_placeholders, placeholder_spans: [{begin, end}], exact_restore};
//   placeholder_spans are the UTF-8 byte ranges of the input of every
//   placeholder recognised (restored or unmatched, any form), in input order.
// POST /api/anonymization/deanonymize-file, multipart with `file`,
//   `project_id` and `allow_bracketless` ("true" or "false", checked but
//   no longer changing the result: bare placeholders are always restored):
//   the file read like an upload and restored: {input_text, restored_text,
//   replacements_made, unmatched_placeholders, placeholder_spans (of
//   input_text), download: {file_base64,
//   mime_type, filename, format} or null, warnings: [{code, message,
//   params?}], exact_restore}. An unreadable file answers the upload's
//   extraction errors.
// Both answer PROJECT_NOT_FOUND (404) and the storage-key errors. Nothing of
// a restore is stored; answers are marked not to be cached.
void register_deanonymization_routes(httplib::Server& server, projects::ProjectStore& projects,
                                     deanonymization::DeanonymizationService& service);

}  // namespace veskor::backend::api
