/*
 * Helpers that read office-package XML regardless of namespace prefixes and decide which parts and
 * metadata fields count as readable text. Elements and attributes are matched by the part of their
 * name after the last colon, so "w:t", "x:t" and "t" all match "t". docx_side_parts orders the
 * package's part names, metadata_fields picks the elements a properties part shows, and valid_utf8
 * and has_visible_text treat the text pulled from them.
 */
#include "extraction/office_parts.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include <glib.h>

#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

std::string_view local_of(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(name);
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

std::string_view local_name(const pugi::xml_node& node) { return local_of(node.name()); }

std::vector<std::string> docx_side_parts(const std::vector<std::string>& names) {
  static constexpr std::array<std::string_view, 5> kGroups{"word/header", "word/footer", "word/footnotes",
                                                          "word/endnotes", "word/comments"};
  std::vector<std::string> out;
  for (std::string_view group : kGroups) {
    std::vector<std::string> found;
    for (const std::string& name : names) {
      const bool numbered = group == "word/header" || group == "word/footer";
      // Header and footer names may end in any run of digits, none included, so "word/header.xml"
      // and "word/header12.xml" both count; the other groups take only the exact name, such as
      // "word/footnotes.xml", and "word/headers/x.xml" is left out.
      if (!starts_with(name, group) || name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
      const std::string rest = name.substr(group.size(), name.size() - group.size() - 4);
      const bool digits = std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
      if ((numbered && digits) || (!numbered && rest.empty())) found.push_back(name);
    }
    // header2 before header10
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      // Comparing lengths first orders numbers of different digit counts by size; names of equal
      // length then compare byte by byte.
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    out.insert(out.end(), found.begin(), found.end());
  }
  return out;
}

std::vector<pugi::xml_node> metadata_fields(const pugi::xml_node& properties_part_root) {
  // ODF keeps the fields one level down, in office:meta.
  const pugi::xml_node office_meta = child_local(properties_part_root, "meta");
  const pugi::xml_node properties_root =
      local_name(properties_part_root) == "document-meta" && office_meta ? office_meta : properties_part_root;
  static constexpr std::array<std::string_view, 11> kFields{
      "title", "subject", "description", "keywords", "keyword", "category", "creator",
      "initial-creator", "lastModifiedBy", "Company", "Manager"};
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node child : properties_root.children()) {
    if (child.type() != pugi::node_element) continue;
    if (std::find(kFields.begin(), kFields.end(), local_name(child)) == kFields.end()) continue;
    const pugi::xml_node data = child.first_child();
    // Only the first child is looked at: a field whose first child is an element, or whose text is
    // all white space, is skipped. Repeated fields, such as several keywords, are each kept.
    if ((data.type() == pugi::node_pcdata || data.type() == pugi::node_cdata) && has_visible_text(data.value())) {
      out.push_back(child);
    }
  }
  return out;
}

bool is_author_field(const pugi::xml_node& element) {
  const std::string_view name = local_name(element);
  return name == "creator" || name == "initial-creator" || name == "lastModifiedBy";
}

std::string valid_utf8(std::string text) {
  if (util::is_valid_utf8(text)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

bool has_visible_text(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\n' && c != '\t' && c != '\r'; });
}

pugi::xml_node child_local(const pugi::xml_node& node, const char* local) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element && local_name(child) == local) return child;
  }
  // No match gives a null node, whose own lookups in turn find nothing.
  return {};
}

std::vector<pugi::xml_node> children_local(const pugi::xml_node& node, const char* local) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element && local_name(child) == local) out.push_back(child);
  }
  return out;
}

pugi::xml_attribute attribute_local(const pugi::xml_node& node, const char* local) {
  for (pugi::xml_attribute attribute : node.attributes()) {
    // Namespace declarations are skipped, so a declaration such as "xmlns:id" never answers a
    // lookup for "id". No match gives a null attribute.
    if (local_of(attribute.name()) == local && std::strncmp(attribute.name(), "xmlns", 5) != 0) return attribute;
  }
  return {};
}

}  // namespace veskor::backend::extraction
