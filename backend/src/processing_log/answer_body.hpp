#pragma once

// The body of a finished answer as its handler wrote it. The server
// compresses an answer (brotli or gzip, as the client accepts) before the
// post-routing handler sees it, so the recorder decodes it here.

#include <httplib.h>

#include <optional>
#include <string>

namespace veskor::backend::processing_log {

// The decoded body; nothing when its encoding is unknown or the bytes do not
// decode.
std::optional<std::string> decoded_answer_body(const httplib::Response& res);

}  // namespace veskor::backend::processing_log
