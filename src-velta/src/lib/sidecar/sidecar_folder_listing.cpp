/*
 * Builds a log-ready view of a folder. list_directory_names reads the entry names through
 * opendir/readdir and makes each one valid UTF-8. render_name_list then quotes and escapes them
 * into one bracketed line. A caller's error path runs the first and passes its vector to the
 * second.
 */
#include "lib/sidecar/sidecar_folder_listing.hpp"

#include <dirent.h>
#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "lib/sidecar/sidecar_utf8.hpp"

namespace veskor {
namespace {

void append_escaped(std::string& out, const std::string& name) {
  const char* p = name.c_str();
  const char* end = p + name.size();
  while (p < end) {
    const gunichar c = g_utf8_get_char(p);
    const char* next = g_utf8_next_char(p);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\t': out.append("\\t"); break;
      case '\r': out.append("\\r"); break;
      case '\n': out.append("\\n"); break;
      case 0: out.append("\\0"); break;
      default:
        if (g_unichar_isprint(c)) {
          out.append(p, static_cast<std::size_t>(next - p));
        } else {
          char escape[16];
          std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(c));
          out.append(escape);
        }
    }
    p = next;
  }
}

}  // namespace

std::variant<std::vector<std::string>, std::error_code> list_directory_names(const std::filesystem::path& dir) {
  DIR* stream = ::opendir(dir.c_str());
  if (stream == nullptr) return std::error_code(errno, std::generic_category());
  std::vector<std::string> names;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    // Both dot entries are dropped, so an empty folder gives an empty vector and renders as "[]".
    if (name == "." || name == "..") continue;
    names.push_back(lossy_utf8_text(name));
  }
  ::closedir(stream);
  return names;
}

// For the names a and b"c the result is ["a", "b\"c"]: a comma and space go between items and none
// follows the last.
std::string render_name_list(const std::vector<std::string>& names) {
  std::string out = "[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.append(", ");
    out.push_back('"');
    append_escaped(out, names[i]);
    out.push_back('"');
  }
  out.push_back(']');
  return out;
}

}  // namespace veskor
