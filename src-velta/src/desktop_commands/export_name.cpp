/*
 * Proposes a file name for an export in two steps: sanitize_export_name reduces the page's name to
 * a bounded final component with unsafe characters replaced, then unique_export_name probes the
 * target folder for the first free "stem (n).ext" variant.
 */
#include "desktop_commands/export_name.hpp"

#include <glib.h>
#include <sys/stat.h>

#include "lib/host_files.hpp"

namespace veskor {

namespace {

// C0 controls, DEL and the C1 range are replaced along with the listed punctuation; every other
// code point is copied unchanged.
bool replaced_character(gunichar c) {
  if (c <= 0x1F || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case '<': case '>': case ':': case '"': case '|': case '?': case '*': return true;
    default: return false;
  }
}

// Anything readable there, following links, counts as taken.
bool entry_exists(const std::filesystem::path& path) {
  struct stat info {};
  // A dangling link fails stat and so counts as free.
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

Outcome<std::string> sanitize_export_name(std::string_view filename) {
  // Both slash and backslash count as separators, so "a\\b.txt" keeps "b.txt".
  const auto separator = filename.find_last_of("/\\");
  if (separator != std::string_view::npos) filename.remove_prefix(separator + 1);
  std::string_view name = trim_unicode_whitespace(filename);
  while (!name.empty() && name.front() == '.') name.remove_prefix(1);
  // Dots are removed after trimming, so " ..x" becomes "x" and a name of only dots fails here; the
  // byte bound holds afterwards because a replacement never lengthens the text.
  if (name.empty() || name.size() > kMaxExportNameBytes) return Outcome<std::string>::fail(kExportNameUnusable);

  std::string out;
  out.reserve(name.size());
  const char* p = name.data();
  const char* end = name.data() + name.size();
  while (p < end) {
    const char* next = g_utf8_next_char(p);
    if (replaced_character(g_utf8_get_char(p)))
      out += '_';
    else
      out.append(p, std::size_t(next - p));
    p = next;
  }
  return Outcome<std::string>::ok(std::move(out));
}

std::string unique_export_name(const std::filesystem::path& folder, const std::string& name) {
  if (!entry_exists(folder / name)) return name;
  // Only the last dot splits: "a.tar.gz" gives "a.tar (1).gz", and "notes" gives "notes (1)".
  const auto dot = name.rfind('.');
  const bool has_extension = dot != std::string::npos;
  const std::string stem = has_extension ? name.substr(0, dot) : name;
  const std::string extension = has_extension ? name.substr(dot + 1) : std::string();
  for (int n = 1; n <= kMaxExportNameSuffix; ++n) {
    std::string candidate = stem + " (" + std::to_string(n) + ")";
    if (has_extension) candidate += "." + extension;
    if (!entry_exists(folder / candidate)) return candidate;
  }
  return name;
}

}  // namespace veskor
