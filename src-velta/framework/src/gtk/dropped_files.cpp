// Paths of the files in a dropped "text/uri-list".
#include "velta/dropped_files.hpp"

#include <glib.h>

namespace velta {

std::vector<std::string> dropped_file_paths(std::string_view uri_list) {
  std::vector<std::string> paths;
  std::size_t pos = 0;
  while (pos < uri_list.size()) {
    std::size_t end = uri_list.find('\n', pos);
    if (end == std::string_view::npos) end = uri_list.size();
    std::string line(uri_list.substr(pos, end - pos));
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line.erase(0, first);
    if (line.find('\0') != std::string::npos) continue;
    // GLib decodes the escapes and refuses non-file URIs and remote hosts
    // ("localhost" and an empty host name this machine).
    gchar* hostname = nullptr;
    gchar* filename = g_filename_from_uri(line.c_str(), &hostname, nullptr);
    const bool local = filename && (!hostname || g_strcmp0(hostname, "localhost") == 0);
    if (local && std::string_view(filename).find('\0') == std::string_view::npos) paths.emplace_back(filename);
    g_free(filename);
    g_free(hostname);
  }
  return paths;
}

}  // namespace velta
