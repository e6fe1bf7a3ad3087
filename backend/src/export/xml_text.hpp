#pragma once

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

#include "export/text_map.hpp"
#include "export/text_spans.hpp"

namespace veskor::backend::exporting {

// Parses a package part keeping everything a save must give back
// (declaration, processing instructions, comments, white space); entities
// beyond the predefined five are never expanded. False when not well-formed.
bool load_xml(pugi::xml_document& doc, const std::string& xml);
std::string save_xml(const pugi::xml_document& doc);

// Sets a text node's value; a value with white space at an end makes the
// enclosing OOXML text element keep its spaces.
void set_text_node(pugi::xml_node node, const std::string& value);

// Decides whether a subtree is left out.
using NodeFilter = std::function<bool(const pugi::xml_node&)>;

// The text nodes of a subtree as one mapped text; each node is a target (its
// index in `nodes`), and paragraph-like elements end with a made-up line
// break so that a surface split over several runs of one paragraph is found.
struct XmlText {
  TextMap map;
  std::vector<pugi::xml_node> nodes;
};
void gather_text(const pugi::xml_node& root, XmlText& out, const NodeFilter& skip);

// Writes target values back into the gathered nodes (only those that changed).
void write_back(XmlText& text, const std::vector<std::string>& values);

// Replaces every whole-word surface in the gathered text, merging runs where
// one surface spans several; answers how many were replaced.
std::size_t replace_surfaces(XmlText& text, const std::vector<SurfaceReplacement>& surfaces);

// The same for the attribute values a reader sees as text (alternative text,
// external link targets); markup such as style names and ids is left alone.
std::size_t replace_surfaces_in_attributes(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& surfaces,
                                           const NodeFilter& skip);

// Link targets in the subtree: an external relationship's target, a
// hyperlink's xlink:href, a field's instruction (w:fldSimple's w:instr, the
// text of w:instrText). Replaces in them the link-target surfaces
// (export/link_targets.hpp: case folded, name parts, percent-encoded forms);
// answers how many were replaced.
std::size_t replace_in_link_targets(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& link_surfaces);
// The link targets of the subtree, one a line, also with their escapes undone.
std::string link_target_strings(const pugi::xml_node& root);

// Everything of a subtree a reader could see as text: its gathered text and
// its readable attribute values, one per line; for checking what is left.
std::string readable_strings(const pugi::xml_node& root, const NodeFilter& skip);
// The readable attribute values of the whole subtree, one per line.
std::string attribute_strings(const pugi::xml_node& root);

// Empties the author fields of the subtree: creator, initial creator and
// last-modified-by elements, comment authors, author and initials
// attributes of comments and revisions. Answers how many were emptied.
std::size_t clear_authors(const pugi::xml_node& root);

}  // namespace veskor::backend::exporting
