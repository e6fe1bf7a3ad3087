#pragma once

#include <pugixml.hpp>

#include <functional>
#include <string>
#include <vector>

#include "export/bookmark_names.hpp"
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

// Whether an attribute names a style, a font or a list style, where it is
// defined or where it is referred to.
bool names_a_style(const pugi::xml_node& element, const pugi::xml_attribute& attribute);

// Every attribute value of the subtree (ids, names, properties of elements
// no reader knows, style and font names) with the link-target surfaces
// replaced, as the check searches them; a style's or font's name and every
// reference to it get the placeholder as a name may hold it ("PERSON_1"), so
// they keep naming one another. A font's name gets `font_surfaces` instead
// (export/font_names.hpp), where given; answers how many were replaced.
std::size_t replace_in_every_attribute(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& link_surfaces,
                                       const std::vector<SurfaceReplacement>* font_surfaces = nullptr);

// The surfaces replaced in the comments and processing instructions of the
// subtree, which the check reads too; answers how many were replaced.
std::size_t replace_in_unshown(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& surfaces);

// Link targets in the subtree: an external relationship's target, a
// hyperlink's xlink:href, a field's instruction (w:fldSimple's w:instr, the
// text of w:instrText). Replaces in them the link-target surfaces
// (export/link_targets.hpp: case folded, name parts, percent-encoded forms);
// answers how many were replaced.
std::size_t replace_in_link_targets(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& link_surfaces);
// The link targets of the subtree, one a line, also with their escapes undone.
std::string link_target_strings(const pugi::xml_node& root);

// Bookmark names and what names a bookmark (export/bookmark_names.hpp): a
// DOCX w:bookmarkStart's w:name and a w:hyperlink's w:anchor; an ODT
// bookmark's or reference mark's text:name (text:bookmark, -start, -end) and
// a reference's text:ref-name; an internal link's xlink:href ("#name"); the
// bookmark a field instruction refers to (w:fldSimple's w:instr, the text of
// w:instrText, field_references.hpp). `reserve_bookmark_names` registers
// each name of the subtree, `rename_bookmarks` writes each one's new name
// (answers how many changed), `bookmark_name_strings` reads them, one a
// line, as the check searches them.
void reserve_bookmark_names(const pugi::xml_node& root, BookmarkNames& names);
std::size_t rename_bookmarks(const pugi::xml_node& root, BookmarkNames& names);
std::string bookmark_name_strings(const pugi::xml_node& root);

// An ODT bibliography mark's fields (text:author, text:title, text:url, ...;
// not its text:bibliography-type) name the cited work's authors and where it
// is found: they get the link-target replacements. Answers how many were
// replaced. `bibliography_strings` reads them, one a line, with escapes
// undone too; `bibliography_mark_name` is the element's name as the file
// writes it (empty when the subtree holds none).
std::size_t replace_in_bibliography_marks(const pugi::xml_node& root,
                                          const std::vector<SurfaceReplacement>& link_surfaces);
std::string bibliography_strings(const pugi::xml_node& root);
std::string bibliography_mark_name(const pugi::xml_node& root);

// Everything of a subtree a reader could see as text: its gathered text and
// its readable attribute values, one per line; for checking what is left.
std::string readable_strings(const pugi::xml_node& root, const NodeFilter& skip);
// The comments, processing instructions and document type declaration of a
// subtree, one a line: no reader shows them, yet they are the file's text.
std::string unshown_strings(const pugi::xml_node& root);
// The readable attribute values of the whole subtree, one per line.
std::string attribute_strings(const pugi::xml_node& root);

// Empties the author fields of the subtree: creator, initial creator and
// last-modified-by elements, comment authors, author and initials
// attributes of comments and revisions (a bibliography mark's author is the
// cited work's, replaced instead). Answers how many were emptied.
std::size_t clear_authors(const pugi::xml_node& root);

}  // namespace veskor::backend::exporting
