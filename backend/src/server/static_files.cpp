/*
 * Maps a decoded request path onto files under the web root and answers with them. serve calls
 * resolve, which splits the path at slashes, refuses any ".." segment or NUL byte, drops empty and
 * "." segments, canonicalizes root and target, and checks that the target stays under the root. It
 * then sends that file, sends index.html for a path that names no file, or answers a JSON error.
 * HTML pages get the content security policy, and only the top-level index.html gets the theme
 * choice, read from the reader each time it is served.
 */
#include "server/static_files.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

#include "server/errors.hpp"

namespace veskor::backend {
namespace fs = std::filesystem;
namespace {

// Each byte goes to std::tolower as an unsigned char, which std::tolower requires, so bytes above
// 127 never reach it as negative values; the result has the same length as the input.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool is_html(const fs::path& file) {
  const std::string ext = lower(file.extension().string());
  return ext == ".html" || ext == ".htm";
}

// True when `inner` is `root` or lies below it; both must be canonical.
bool is_within(const fs::path& root, const fs::path& inner) {
  // Compares whole path components, not characters: root /srv/web against /srv/web/app/x.js runs
  // out of root first, so true; against /srv/webapp the components "web" and "webapp" differ, so
  // false, where a string prefix test would say true.
  auto [root_end, _] = std::mismatch(root.begin(), root.end(), inner.begin(), inner.end());
  return root_end == root.end();
}

std::optional<std::string> read_whole_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened yields nullopt, which send_file answers with 500.
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

std::string content_type_for(const fs::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".avif", "image/avif"},
      {".ico", "image/x-icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".txt", "text/plain; charset=utf-8"},
      {".wasm", "application/wasm"},
  };
  // Lookup uses the lowered extension, so "APP.JS" gets text/javascript; no extension or an
  // unlisted one falls back to application/octet-stream.
  auto it = types.find(lower(file.extension().string()));
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::string mark_theme_choice(std::string page, std::string_view choice) {
  // Any value other than the three known choices returns the page untouched, so text from the
  // reader never reaches the markup unchecked.
  if (choice != "system" && choice != "light" && choice != "dark") return page;
  // The first "<html" that opens the root element (followed by a blank or ">").
  std::size_t at = 0;
  const std::string lowered = lower(page);
  // Searching a lowered copy finds "<HTML" too, and since lowering keeps every byte in place,
  // positions found there index the original page.
  while ((at = lowered.find("<html", at)) != std::string::npos) {
    const std::size_t after = at + 5;
    // Only "<html" followed by '>' or whitespace opens the root element: for "<HTML lang=de>", at
    // 0 and after 5 is a blank, so the page becomes "<HTML data-theme-choice=\"dark\" lang=de>"; a
    // match ending at the last byte is skipped.
    if (after < page.size() && (page[after] == '>' || std::isspace(static_cast<unsigned char>(page[after])))) {
      page.insert(after, " data-theme-choice=\"" + std::string(choice) + "\"");
      return page;
    }
    // Continues past a rejected match such as "<htmlx", so the loop always advances and ends.
    at = after;
  }
  return page;
}

StaticFiles::StaticFiles(fs::path web_root, ThemeChoiceReader theme_choice)
    : web_root_(std::move(web_root)), theme_choice_(std::move(theme_choice)) {}

WebPathResolution StaticFiles::resolve(std::string_view url_path) const {
  if (url_path.find('\0') != std::string_view::npos) {
    return {WebPathResolution::Kind::Traversal, {}};
  }

  fs::path relative;
  std::size_t start = 0;
  // The <= bound lets the text after the last slash count as a segment: "/a//./b" gives "", "a",
  // "", ".", "b" and relative a/b; "" or "/" leave relative empty and fall back to index.html.
  while (start <= url_path.size()) {
    std::size_t end = url_path.find('/', start);
    if (end == std::string_view::npos) end = url_path.size();
    std::string_view segment = url_path.substr(start, end - start);
    // Any ".." is refused before the filesystem is touched, even one that would stay inside, such
    // as "a/../a".
    if (segment == "..") return {WebPathResolution::Kind::Traversal, {}};
    if (!segment.empty() && segment != ".") relative /= std::string(segment);
    start = end + 1;
  }
  if (relative.empty()) return {WebPathResolution::Kind::Fallback, {}};

  std::error_code ec;
  // canonical fails for a path that does not exist, so a missing root or file becomes Fallback; it
  // also resolves symbolic links, so a link leading out of the root fails is_within below.
  const fs::path root = fs::canonical(web_root_, ec);
  if (ec) return {WebPathResolution::Kind::Fallback, {}};
  const fs::path target = fs::canonical(root / relative, ec);
  if (ec) return {WebPathResolution::Kind::Fallback, {}};
  if (!is_within(root, target)) return {WebPathResolution::Kind::OutsideRoot, {}};
  // A directory, such as "/assets", is not a regular file and so also gets index.html.
  if (!fs::is_regular_file(target, ec)) return {WebPathResolution::Kind::Fallback, {}};
  return {WebPathResolution::Kind::File, target};
}

void StaticFiles::serve(const httplib::Request& req, httplib::Response& res) const {
  const WebPathResolution resolved = resolve(req.path);
  switch (resolved.kind) {
    case WebPathResolution::Kind::File:
      send_file(resolved.file, res);
      return;
    case WebPathResolution::Kind::Fallback:
      send_index(res);
      return;
    case WebPathResolution::Kind::Traversal:
      send_error(res, 400, kErrorInvalidPath, "The path is not allowed.");
      return;
    case WebPathResolution::Kind::OutsideRoot:
      send_error(res, 403, kErrorInvalidPath, "The path leads outside the web interface.");
      return;
  }
}

void StaticFiles::send_file(const fs::path& file, httplib::Response& res) const {
  std::optional<std::string> bytes = read_whole_file(file);
  if (!bytes) {
    send_error(res, 500, kErrorInternal, "The file could not be read.");
    return;
  }
  if (is_html(file)) {
    // Only HTML responses carry the policy; other files go out without it.
    res.set_header("Content-Security-Policy", std::string(kContentSecurityPolicy));
    std::error_code ec;
    // Comparing with the canonical index.html marks only the top-level page, not a nested
    // docs/index.html; file is canonical from resolve, so the two compare equal. If
    // canonicalization fails, the page goes out unmarked.
    const fs::path index = fs::canonical(web_root_ / "index.html", ec);
    // An empty reader skips marking; otherwise the reader is called on every serve, so a changed
    // theme shows on the next load.
    if (theme_choice_ && !ec && file == index) bytes = mark_theme_choice(std::move(*bytes), theme_choice_());
  }
  res.status = 200;
  res.set_content(*bytes, content_type_for(file));
}

void StaticFiles::send_index(httplib::Response& res) const {
  // Goes through resolve, so index.html gets the same traversal and symbolic-link checks; if it is
  // missing or leads outside, the answer is 404 rather than another fallback.
  const WebPathResolution index = resolve("/index.html");
  if (index.kind != WebPathResolution::Kind::File) {
    send_error(res, 404, kErrorWebInterfaceMissing,
               "The web interface is not installed at the configured web root.");
    return;
  }
  send_file(index.file, res);
}

}  // namespace veskor::backend
