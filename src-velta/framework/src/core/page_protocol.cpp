/*
 * Serves the embedded pages. A request path is turned into a table key, and a few candidate keys
 * are tried in order against the asset provider. The first one found is returned with a content
 * type from its extension and, for HTML, a CSP header that includes that page's hashes.
 */
#include "velta/page_protocol.hpp"

#include <array>
#include <utility>

namespace velta {
namespace {

constexpr std::string_view kIndexPage = "/index.html";

// Only `text` is lowercased, so `suffix` must be given in lowercase.
bool ends_with_ci(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  text.remove_prefix(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes %XX escapes; nothing when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A "%" needs two characters after it: "%4" at the end, or "%zz", fails the whole decode.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(text[i + 1]);
    const int lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// The table key a request path asks for, or nothing when it cannot name one.
std::optional<std::string> requested_key(std::string_view request_path) {
  // Query and fragment are cut before decoding, so an escaped "%3F" stays part of the path.
  // Example: "docs?x=1" becomes "/docs".
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  std::optional<std::string> path = percent_decode(request_path);
  if (!path) return std::nullopt;
  if (path->empty() || path->front() != '/') path->insert(path->begin(), '/');
  if (*path == "/") return std::string(kIndexPage);
  return path;
}

}  // namespace

std::string_view content_type_for(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".json", "application/json"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (ends_with_ci(path, extension)) return type;
  }
  return "application/octet-stream";
}

// For "/docs/" the candidates are "/docs/", "/docs.html", "/docs/index.html" and then
// "/index.html". A path that cannot be decoded tries only "/index.html". So any path naming no
// asset still gets the index page, and nothing is returned only when the index is missing too.
std::optional<PageResponse> resolve_page_request(const EmbeddedAssetProvider& assets, std::string_view request_path,
                                                 std::string_view policy) {
  std::vector<std::string> candidates;
  if (std::optional<std::string> key = requested_key(request_path)) {
    // The stem loses trailing slashes, so "/docs//" stems to "/docs".
    std::string stem = *key;
    while (stem.size() > 1 && stem.back() == '/') stem.pop_back();
    candidates.push_back(std::move(*key));
    candidates.push_back(stem + ".html");
    candidates.push_back(stem + "/index.html");
  }
  candidates.emplace_back(kIndexPage);

  for (const std::string& candidate : candidates) {
    std::optional<std::vector<std::uint8_t>> body = assets.get(candidate);
    if (!body) continue;
    PageResponse response;
    response.content_type = std::string(content_type_for(candidate));
    response.body = std::move(*body);
    // Hashes are looked up by the candidate actually served, so "/docs" served as "/docs.html"
    // uses that page's hashes. An empty policy sends no CSP header.
    if (ends_with_ci(candidate, ".html") && !policy.empty()) {
      const std::vector<CspHashSource> hashes = assets.csp_hashes(candidate);
      response.content_security_policy = build_csp_header(policy, hashes);
    }
    return response;
  }
  return std::nullopt;
}

}  // namespace velta
