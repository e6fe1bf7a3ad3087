#pragma once

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace veskor::backend {

// Policy sent with every HTML page of the web interface: scripts and styles
// from this origin only (inline styles allowed), images also from data: and
// blob: URLs, and connections to this origin and the host's command channel.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; "
    "connect-src 'self' ipc:; object-src 'none'; base-uri 'self'; "
    "frame-src 'none'; form-action 'self'; frame-ancestors 'none'";

std::string content_type_for(const std::filesystem::path& file);

// How a request path maps onto the web root.
struct WebPathResolution {
  enum class Kind {
    File,         // an existing regular file inside the web root
    Fallback,     // names no file: the single-page app's index.html answers
    Traversal,    // a ".." segment or a NUL byte: refused
    OutsideRoot,  // exists, but a symbolic link leads out of the web root: refused
  };
  Kind kind;
  std::filesystem::path file;  // canonical path, set for File only
};

// The colour theme the user chose, read when the page is served, so that the
// page can show it in its first paint: "system", "light" or "dark".
using ThemeChoiceReader = std::function<std::string()>;

// Marks the root element of an HTML page with the theme choice
// (<html data-theme-choice="dark">). Only the three known choices are
// written; any other value leaves the page as it is.
std::string mark_theme_choice(std::string page, std::string_view choice);

// Serves the built web interface from a folder: files by their path,
// index.html for every path that names no file. The top-level index.html
// carries the user's theme choice when a reader is given.
class StaticFiles {
 public:
  explicit StaticFiles(std::filesystem::path web_root, ThemeChoiceReader theme_choice = {});

  // `url_path` is the decoded path of the request.
  WebPathResolution resolve(std::string_view url_path) const;

  void serve(const httplib::Request& req, httplib::Response& res) const;

  const std::filesystem::path& web_root() const { return web_root_; }

 private:
  void send_file(const std::filesystem::path& file, httplib::Response& res) const;
  void send_index(httplib::Response& res) const;

  std::filesystem::path web_root_;
  ThemeChoiceReader theme_choice_;
};

}  // namespace veskor::backend
