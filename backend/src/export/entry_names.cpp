/*
 * Renames package entries whose folder or file names hold a searched value, and rewrites
 * references to them. The constructor splits every entry path into parts and matches each part the
 * format does not fix against the surfaces. It swaps matches for bare placeholders and makes each
 * result distinct from every existing part name, then records the whole entry paths that change.
 * written_names, renamed_path and rename_references all read those two maps, so the object must be
 * built over the full entry list before references are rewritten.
 */
#include "export/entry_names.hpp"

#include <set>

#include "export/bookmark_names.hpp"
#include "export/link_targets.hpp"
#include "export/value_matcher.hpp"

namespace veskor::backend::exporting {
namespace {

// Splits at every '/' and keeps empty parts: "/a/b/" gives "", "a", "b", "", so joining with '/'
// restores the path exactly.
std::vector<std::string> path_parts(std::string_view path) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    out.emplace_back(path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
    if (slash == std::string_view::npos) return out;
    from = slash + 1;
  }
}

// `name` made distinct from the taken names with a number before its extension.
std::string distinct(const std::string& name, const std::set<std::string>& taken) {
  // Example: with "scan.pdf" and "scan_2.pdf" taken, "scan.pdf" becomes "scan_3.pdf"; a name with
  // no dot or only a leading one, such as ".hidden", keeps the whole name as stem and becomes
  // ".hidden_2".
  if (!taken.count(name)) return name;
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos || dot == 0 ? "" : name.substr(dot);
  for (int n = 2;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n) + extension;
    if (!taken.count(candidate)) return candidate;
  }
}

// The names the format fixes: every folder and file name of a package's XML
// parts and relationships ("word", "document.xml", "_rels"), which readers
// look up by name, and the OpenDocument type entry and manifest folder.
std::set<std::string> fixed_names(const std::vector<std::string>& names) {
  // These two are fixed even when the package has neither.
  std::set<std::string> out{"mimetype", "META-INF"};
  for (const std::string& name : names) {
    const std::string_view view(name);
    // Every part of such a path is fixed, so the folders of "word/_rels/document.xml.rels" stay
    // too.
    if (!view.ends_with(".xml") && !view.ends_with(".rels") && !view.ends_with(".rdf")) continue;
    for (std::string& part : path_parts(name)) out.insert(std::move(part));
  }
  return out;
}

}  // namespace

EntryNames::EntryNames(const std::vector<std::string>& names, const std::vector<SurfaceReplacement>& surfaces) {
  const ValueMatcher matcher(surfaces);
  std::set<std::string> taken;
  // Every existing part is taken first, so a new name never collides with one already in the
  // package.
  for (const std::string& name : names) {
    for (std::string& part : path_parts(name)) taken.insert(std::move(part));
  }
  const std::set<std::string> fixed = fixed_names(names);
  for (const std::string& name : names) {
    for (const std::string& part : path_parts(name)) {
      // Each distinct part is renamed once; the same folder under several entries reuses the first
      // result, which keeps the paths consistent.
      if (part.empty() || fixed.count(part) || renamed_parts_.count(part)) continue;
      std::vector<ByteSpan> spans = matcher.find(part);
      if (spans.empty()) continue;
      for (ByteSpan& span : spans) span.placeholder = bare_placeholder(span.placeholder);
      std::string written = distinct(apply_spans(part, spans), taken);
      // The new name is taken as well, so two parts that anonymize to the same text get different
      // numbers.
      taken.insert(written);
      renamed_parts_.emplace(part, std::move(written));
    }
  }
  if (renamed_parts_.empty()) return;
  for (const std::string& name : names) {
    std::string written = renamed_path(name);
    // Only entries whose path changes are recorded.
    if (written != name) renamed_entries_.emplace(name, std::move(written));
  }
}

std::vector<std::string> EntryNames::written_names(std::vector<std::string> entries) const {
  for (std::string& entry : entries) {
    const auto renamed = renamed_entries_.find(entry);
    if (renamed != renamed_entries_.end()) entry = renamed->second;
  }
  return entries;
}

std::string EntryNames::renamed_path(std::string_view value) const {
  if (renamed_parts_.empty()) return std::string(value);
  // A fragment or query ends the path.
  const std::size_t end = std::min(value.find('#'), value.find('?'));
  const std::string_view path = value.substr(0, end);
  std::string out;
  bool first = true;
  for (const std::string& part : path_parts(path)) {
    if (!first) out += '/';
    first = false;
    const auto as_is = renamed_parts_.find(part);
    if (as_is != renamed_parts_.end()) {
      out += as_is->second;
      continue;
    }
    // A part containing '%' is also looked up unescaped, and its new name is written
    // percent-encoded so the reference keeps its encoded form.
    const auto decoded = part.find('%') == std::string::npos ? renamed_parts_.end() : renamed_parts_.find(unescaped(part));
    out += decoded != renamed_parts_.end() ? percent_encoded(decoded->second) : part;
  }
  // The fragment or query is appended unchanged.
  if (end != std::string_view::npos) out += value.substr(end);
  return out;
}

std::size_t EntryNames::rename_references(const pugi::xml_node& root) const {
  if (renamed_parts_.empty()) return 0;
  std::size_t count = 0;
  // Every attribute value is tried as a path, not only link attributes; a value changes only where
  // a part equals a renamed name exactly.
  for (pugi::xml_attribute attribute : root.attributes()) {
    const std::string written = renamed_path(attribute.value());
    if (written == attribute.value()) continue;
    attribute.set_value(written.c_str());
    ++count;
  }
  for (pugi::xml_node child : root.children()) {
    // Only element children are visited; text nodes are left alone.
    if (child.type() == pugi::node_element) count += rename_references(child);
  }
  return count;
}

}  // namespace veskor::backend::exporting
