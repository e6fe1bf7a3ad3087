#pragma once
// Answers requests of the embedded origin from the embedded asset table.
// Pure: no file system, no toolkit; the scheme handler only copies the answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velta/assets.hpp"

namespace velta {

struct PageResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
  // The Content-Security-Policy value; set only for paths ending in ".html".
  std::optional<std::string> content_security_policy;
};

// The content type served for an asset path, chosen by its extension;
// "application/octet-stream" for anything unknown.
std::string_view content_type_for(std::string_view path);

// Resolves a request path (it may carry a query, a fragment and percent
// escapes). "/" and the empty path mean "/index.html". A path that names no
// asset falls back, in this order, to the path followed by ".html", followed
// by "/index.html", and to "/index.html"; a stored file that does not
// decompress counts as missing. Nothing only when "/index.html" is missing too.
// policy is the configured content security policy; when it is empty, HTML
// answers carry no policy header.
std::optional<PageResponse> resolve_page_request(const EmbeddedAssetProvider& assets, std::string_view request_path,
                                                 std::string_view policy);

}  // namespace velta
