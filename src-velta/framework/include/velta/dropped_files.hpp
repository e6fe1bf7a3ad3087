#pragma once
// Files dropped on a window arrive as a "text/uri-list": one URI per line,
// lines ending in CRLF (LF alone is accepted too), "#" starting a comment.
#include <string>
#include <string_view>
#include <vector>

namespace velta {

// The local paths named by the list's file: URIs, in list order. URIs of
// other schemes, of another host and lines that are not URIs are left out;
// percent escapes are decoded.
std::vector<std::string> dropped_file_paths(std::string_view uri_list);

}  // namespace velta
