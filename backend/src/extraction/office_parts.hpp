#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::extraction {

// What of an office package is read as text beside the body, shared by text
// extraction and the export that writes the package back, so both see the
// same text in the same order.

// The parts of a DOCX that hold text of their own, in reading order:
// headers, footers, footnotes, endnotes, comments.
std::vector<std::string> docx_side_parts(const std::vector<std::string>& names);

// The metadata elements of a properties part (DOCX docProps/core.xml and
// app.xml, ODT meta.xml) a reader of the file can see: title, subject,
// description, keywords, category, creator, last modified by, company,
// manager. Only elements with text, in document order.
std::vector<pugi::xml_node> metadata_fields(const pugi::xml_node& properties_part_root);

// Creator and last-modified-by fields, which the export clears.
bool is_author_field(const pugi::xml_node& element);

// The element's name without its namespace prefix.
std::string_view local_name(const pugi::xml_node& node);

// The text with every byte that is not part of well-formed UTF-8 replaced
// by U+FFFD: XML parts declare UTF-8, but nothing checks their bytes.
std::string valid_utf8(std::string text);

// Whether the text holds anything but white space.
bool has_visible_text(std::string_view text);

// Element names of a workbook, matched by their local names so that any
// namespace prefix ("x:", "main:") reads the same.
pugi::xml_node child_local(const pugi::xml_node& node, const char* local);
std::vector<pugi::xml_node> children_local(const pugi::xml_node& node, const char* local);
// An attribute by its local name (such as the relationship id "r:id").
pugi::xml_attribute attribute_local(const pugi::xml_node& node, const char* local);

}  // namespace veskor::backend::extraction
