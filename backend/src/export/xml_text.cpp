/*
 * Reads and rewrites the text of an XML package part through pugixml. gather walks a subtree's
 * text nodes into one TextMap, with a made-up line break after each paragraph-like element; a
 * replacement finds spans in that joined text, turns them into edits of single nodes and writes
 * back only the nodes that changed. Several predicates choose which attributes count as readable
 * text, link targets, bookmark names, bibliography fields or style and font names. Each kind has a
 * replace function and a strings function that reads the same values, so the check searches what
 * gets rewritten. A single bookmark visitor serves reserving, renaming and reading, so all three
 * meet the same names.
 */
#include "export/xml_text.hpp"

#include "export/value_matcher.hpp"

#include <array>
#include <cstring>
#include <sstream>

#include "export/field_references.hpp"
#include "export/font_names.hpp"
#include "export/link_targets.hpp"

namespace veskor::backend::exporting {
namespace {

// Beyond the defaults, keeps the declaration, processing instructions, comments, doctype and text
// nodes made only of white space, such as a lone " " between two runs. Without those nodes,
// neighbouring words would run together in the gathered text and would be lost on save.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_pi |
                                   pugi::parse_comments | pugi::parse_ws_pcdata | pugi::parse_doctype;

// Strips everything up to the last colon: "w:t" gives "t", "xlink:href" gives "href", and a name
// without a colon comes back whole.
std::string_view local_name(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// Matched by local name, so the author or initials of any namespace counts.
bool is_author_attribute(const pugi::xml_attribute& attribute) {
  const std::string_view name = local_name(attribute.name());
  return name == "author" || name == "initials";
}

// Elements that hold a piece of a line: their text joins the text around
// them, so a surface split over several runs is found.
bool is_run_level(std::string_view name) {
  // Compared against the local name the caller passes, so "w:t", "a:t" and "text:span" all
  // qualify.
  static constexpr std::array<std::string_view, 7> kNames{"t", "delText", "instrText", "delInstrText", "span", "a", "v"};
  for (auto n : kNames) {
    if (n == name) return true;
  }
  return false;
}

// Either a named paragraph, cell, row or comment element, or a leaf that is not run-level. For
// example, "Anna" in one w:t and "Smith" in the next w:t of one w:r join without a break, because
// w:t is run-level and w:r has element children.
bool ends_paragraph(const pugi::xml_node& node) {
  static constexpr std::array<std::string_view, 9> kNames{"p", "h", "si", "tc", "tr", "row", "c", "is", "comment"};
  const std::string_view name = local_name(node.name());
  for (auto n : kNames) {
    if (n == name) return true;
  }
  // Any other element that holds only text (a property value, a header, a
  // field) stands apart from the text after it.
  return !is_run_level(name) && !node.find_child([](const pugi::xml_node& c) { return c.type() == pugi::node_element; });
}

// Depth first and in document order. Each text or CDATA node's target index is nodes.size() at the
// moment it is added, so map targets and nodes stay in step. A skipped element adds neither text
// nor a break, and the root itself never gets a closing break.
void gather(const pugi::xml_node& node, XmlText& out, const NodeFilter& skip) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
      out.map.add(static_cast<int>(out.nodes.size()), child.value());
      out.nodes.push_back(child);
      continue;
    }
    if (child.type() != pugi::node_element || (skip && skip(child))) continue;
    gather(child, out, skip);
    // The break follows the child's whole subtree, so it comes after that paragraph's last text
    // and before the next one's first.
    if (ends_paragraph(child)) out.map.add_made_up("\n");
  }
}

// Attributes a reader of the file sees as text: the alternative text and
// title of a picture or shape, the target of an external link, and the
// author and initials of a comment or revision. Every other attribute is
// markup (style names and ids, numbers, references) and is never touched.
bool is_readable_attribute(const pugi::xml_node& element, const pugi::xml_attribute& attribute) {
  const std::string_view name = local_name(attribute.name());
  if (name == "descr" || name == "title" || is_author_attribute(attribute)) return true;
  // An internal Relationship's Target is markup, and only TargetMode="External" makes it readable.
  // A missing TargetMode reads as an empty value, which never equals "External".
  return name == "Target" && local_name(element.name()) == "Relationship" &&
         std::strcmp(element.attribute("TargetMode").value(), "External") == 0;
}

// A skipped element hides its own attributes and those of its whole subtree.
void visit_children_attributes(const pugi::xml_node& node, const NodeFilter& skip,
                               const std::function<void(pugi::xml_attribute&)>& visit) {
  for (pugi::xml_node child : node.children()) {
    if (child.type() != pugi::node_element || (skip && skip(child))) continue;
    for (pugi::xml_attribute attribute : child.attributes()) {
      if (is_readable_attribute(child, attribute)) visit(attribute);
    }
    visit_children_attributes(child, skip, visit);
  }
}

// The readable attributes of the subtree, the root's own included.
void visit_attributes(const pugi::xml_node& root, const NodeFilter& skip,
                      const std::function<void(pugi::xml_attribute&)>& visit) {
  // The root's own attributes are visited without asking the filter, which applies only to
  // descendants.
  for (pugi::xml_attribute attribute : root.attributes()) {
    if (is_readable_attribute(root, attribute)) visit(attribute);
  }
  visit_children_attributes(root, skip, visit);
}

bool is_link_attribute(const pugi::xml_node& element, const pugi::xml_attribute& attribute) {
  const std::string_view name = local_name(attribute.name());
  // A Target counts only when is_readable_attribute accepts it, that is, an external
  // relationship's target. "instr" counts only on fldSimple, and "xlink:href" is compared with its
  // prefix included.
  if (name == "Target") return is_readable_attribute(element, attribute);
  if (name == "instr") return local_name(element.name()) == "fldSimple";
  return std::strcmp(attribute.name(), "xlink:href") == 0;
}

bool is_instruction_element(const pugi::xml_node& node) {
  const std::string_view name = local_name(node.name());
  return name == "instrText" || name == "delInstrText";
}

// Calls `attribute` for every link-target attribute of the subtree and
// `instruction` for every field instruction element.
template <typename OnAttribute, typename OnInstruction>
void visit_link_targets(const pugi::xml_node& node, OnAttribute attribute, OnInstruction instruction) {
  // An instruction element's attributes are still visited. Its text is then handed over whole and
  // the walk does not descend, so its text nodes are never met one by one.
  if (node.type() == pugi::node_element) {
    for (pugi::xml_attribute a : node.attributes()) {
      if (is_link_attribute(node, a)) attribute(a);
    }
    if (is_instruction_element(node)) {
      instruction(node);
      return;
    }
  }
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) visit_link_targets(child, attribute, instruction);
  }
}

// Covers elements such as dc:creator, meta:initial-creator, cp:lastModifiedBy and
// meta:creator-initials, all matched by local name.
bool is_author_element(const pugi::xml_node& node) {
  const std::string_view name = local_name(node.name());
  return name == "creator" || name == "initial-creator" || name == "lastModifiedBy" || name == "creator-initials" ||
         name == "author";
}

// Writes the spans (of the attribute's value) into it; answers how many there were.
std::size_t replace_in_attribute(pugi::xml_attribute& attribute, const std::vector<ByteSpan>& spans) {
  // Leaves the attribute untouched when there is nothing to replace. Otherwise it writes the whole
  // rewritten value at once and counts spans, not changed bytes.
  if (spans.empty()) return 0;
  attribute.set_value(apply_spans(attribute.value(), spans).c_str());
  return spans.size();
}

bool is_bibliography_mark(const pugi::xml_node& node) { return local_name(node.name()) == "bibliography-mark"; }

// A bibliography mark's field: every attribute but its type.
bool is_bibliography_field(const pugi::xml_attribute& attribute) {
  // Every attribute of a mark except its type counts, whatever its prefix.
  return local_name(attribute.name()) != "bibliography-type";
}

// Whether the attribute's whole value is a bookmark name.
bool is_bookmark_name_attribute(const pugi::xml_node& element, const pugi::xml_attribute& attribute) {
  const std::string_view elem = local_name(element.name());
  const std::string_view attr = local_name(attribute.name());
  // The same local name means different things on different elements: "name" marks a bookmark only
  // on the bookmark and reference-mark elements listed here.
  if (attr == "name") {
    return elem == "bookmarkStart" || elem == "bookmark" || elem == "bookmark-start" || elem == "bookmark-end" ||
           elem == "reference-mark" || elem == "reference-mark-start" || elem == "reference-mark-end";
  }
  if (attr == "ref-name") return elem == "bookmark-ref" || elem == "reference-ref";
  return attr == "anchor" && elem == "hyperlink";
}

// An internal link to a bookmark: "#name" (a link to a heading, table or
// frame carries "|outline", "|table", ... and is a link target).
bool is_bookmark_link(const pugi::xml_attribute& attribute) {
  const std::string_view value = attribute.value();
  // "#Intro" is a bookmark link. "#Intro|outline" is not, because of the '|', and "#" alone is
  // not, because the size must exceed 1.
  return std::strcmp(attribute.name(), "xlink:href") == 0 && value.size() > 1 && value.front() == '#' &&
         value.find('|') == std::string_view::npos;
}

// A visitor of bookmark names gets each name as it reads and a function
// that writes a new name in its place.
using NameWriter = std::function<void(const std::string&)>;
using NameVisitor = std::function<void(const std::string&, const NameWriter&)>;

// Calls `name` for each bookmark an instruction refers to; `write` gets the
// spans of the names that change.
void visit_instruction(const std::string& instruction, const NameVisitor& name,
                       const std::function<void(const std::vector<ByteSpan>&)>& write) {
  // Spans keep offsets into the original instruction and are handed to `write` together, once, so
  // an earlier rename cannot shift a later one's place. A name whose new name is the same adds no
  // span.
  std::vector<ByteSpan> spans;
  for (const NameSpan& at : bookmark_references(instruction)) {
    const std::string old_name = instruction.substr(at.begin, at.end - at.begin);
    name(old_name, [&](const std::string& new_name) {
      if (new_name != old_name) spans.push_back({at.begin, at.end, new_name});
    });
  }
  if (!spans.empty()) write(spans);
}

// Calls `name` for each bookmark name of the subtree.
void visit_bookmark_names(const pugi::xml_node& node, const NameVisitor& name) {
  if (node.type() == pugi::node_element) {
    for (pugi::xml_attribute attribute : node.attributes()) {
      if (is_bookmark_name_attribute(node, attribute)) {
        name(attribute.value(), [&](const std::string& new_name) { attribute.set_value(new_name.c_str()); });
      } else if (is_bookmark_link(attribute)) {
        // Skips the leading '#'. The visitor sees the name unescaped, as a bookmarkStart would
        // hold it. The new name is percent-encoded only when the old fragment held a '%', so an
        // unescaped link stays unescaped.
        const std::string fragment = attribute.value() + 1;
        const bool escaped = fragment.find('%') != std::string::npos;
        name(unescaped(fragment), [&](const std::string& new_name) {
          attribute.set_value(("#" + (escaped ? percent_encoded(new_name) : new_name)).c_str());
        });
      } else if (local_name(attribute.name()) == "instr" && local_name(node.name()) == "fldSimple") {
        // The attribute is rewritten from this copy, so the spans apply to the exact text they
        // were found in.
        const std::string instruction = attribute.value();
        visit_instruction(instruction, name, [&](const std::vector<ByteSpan>& spans) {
          attribute.set_value(apply_spans(instruction, spans).c_str());
        });
      }
    }
    if (is_instruction_element(node)) {
      XmlText text;
      // The instruction's text may be split over several text nodes, so spans found in the joined
      // text are mapped back to per-node edits. Any edits that cannot be placed are simply dropped
      // here.
      gather(node, text, nullptr);
      visit_instruction(text.map.text(), name, [&](const std::vector<ByteSpan>& spans) {
        std::vector<std::string> values;
        for (const auto& data : text.nodes) values.emplace_back(data.value());
        std::size_t unplaced = 0;
        apply_edits(values, text.map.edits_for(spans, unplaced));
        write_back(text, values);
      });
      // The instruction element's children have already been handled as its text, so the walk does
      // not descend into them.
      return;
    }
  }
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) visit_bookmark_names(child, name);
  }
}

}  // namespace

bool load_xml(pugi::xml_document& doc, const std::string& xml) {
  // The parse result converts to true only on a successful parse. Malformed input yields false,
  // and the document is then not to be used.
  return static_cast<bool>(doc.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_utf8));
}

std::string save_xml(const pugi::xml_document& doc) {
  std::ostringstream out;
  // format_raw adds no indentation or line breaks. format_no_declaration stops pugixml from adding
  // a declaration of its own, while a parsed declaration is kept as a node and written back as it
  // was.
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return out.str();
}

void set_text_node(pugi::xml_node node, const std::string& value) {
  node.set_value(value.c_str());
  pugi::xml_node parent = node.parent();
  // Only a space at either end counts, not a tab or a line break; an empty value is never spaced.
  const bool spaced = !value.empty() && (value.front() == ' ' || value.back() == ' ');
  // Only a parent whose local name is "t" gets the attribute, and an xml:space already present is
  // left as it is.
  if (spaced && local_name(parent.name()) == "t" && !parent.attribute("xml:space")) {
    parent.append_attribute("xml:space") = "preserve";
  }
}

void gather_text(const pugi::xml_node& root, XmlText& out, const NodeFilter& skip) { gather(root, out, skip); }

void write_back(XmlText& text, const std::vector<std::string>& values) {
  // `values` must hold one entry per gathered node, in gather order. Equal values are skipped, so
  // unchanged nodes and their parents' attributes stay as they were.
  for (std::size_t i = 0; i < text.nodes.size(); ++i) {
    if (values[i] != text.nodes[i].value()) set_text_node(text.nodes[i], values[i]);
  }
}

std::size_t replace_surfaces(XmlText& text, const std::vector<SurfaceReplacement>& surfaces) {
  // The search runs over the joined text, breaks included, so a surface split across runs of one
  // paragraph is found but never one running across two paragraphs.
  const auto spans = find_surfaces(text.map.text(), surfaces);
  if (spans.empty()) return 0;
  std::vector<std::string> values;
  for (const auto& node : text.nodes) values.emplace_back(node.value());
  std::size_t unplaced = 0;
  apply_edits(values, text.map.edits_for(spans, unplaced));
  write_back(text, values);
  // edits_for reports in `unplaced` the spans it could not turn into node edits; these are not
  // counted as replaced.
  return spans.size() - unplaced;
}

std::size_t replace_surfaces_in_attributes(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& surfaces,
                                           const NodeFilter& skip) {
  std::size_t count = 0;
  visit_attributes(root, skip, [&](pugi::xml_attribute& attribute) {
    // Each attribute is searched on its own value, so a surface never runs from one attribute into
    // the next.
    count += replace_in_attribute(attribute, find_surfaces(attribute.value(), surfaces));
  });
  return count;
}

std::size_t replace_in_link_targets(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& link_surfaces) {
  std::size_t count = 0;
  visit_link_targets(
      root,
      [&](pugi::xml_attribute& attribute) {
        // find_in_link_target supplies its own search, covering the folded, name-part and
        // percent-encoded forms of the surfaces.
        count += replace_in_attribute(attribute, find_in_link_target(attribute.value(), link_surfaces));
      },
      [&](const pugi::xml_node& element) {
        XmlText text;
        gather(element, text, nullptr);
        // The instruction's text nodes are joined without the filter, so every part of a field
        // code is searched together.
        const auto spans = find_in_link_target(text.map.text(), link_surfaces);
        if (spans.empty()) return;
        std::vector<std::string> values;
        for (const auto& node : text.nodes) values.emplace_back(node.value());
        std::size_t unplaced = 0;
        apply_edits(values, text.map.edits_for(spans, unplaced));
        write_back(text, values);
        count += spans.size() - unplaced;
      });
  return count;
}

std::string link_target_strings(const pugi::xml_node& root) {
  std::string out;
  visit_link_targets(
      root,
      [&](pugi::xml_attribute& attribute) {
        // Each target ends with '\n' so two targets never join into one string.
        out += attribute.value();
        out += '\n';
      },
      [&](const pugi::xml_node& element) {
        out += element.text().get();
        out += '\n';
      });
  // Appends the whole text again with escapes undone, so "Anna%20Smith" is searched as written and
  // as "Anna Smith". Empty input stays empty.
  return out.empty() ? out : out + unescaped(out);
}

std::string readable_strings(const pugi::xml_node& root, const NodeFilter& skip) {
  XmlText text;
  gather(root, text, skip);
  // The gathered text, made-up breaks included, followed by each readable attribute on a line of
  // its own.
  std::string out = text.map.text();
  visit_attributes(root, skip, [&](pugi::xml_attribute& attribute) {
    out += '\n';
    out += attribute.value();
  });
  return out;
}

std::string unshown_strings(const pugi::xml_node& root) {
  std::string out;
  for (pugi::xml_node node : root.children()) {
    switch (node.type()) {
      case pugi::node_comment:
      case pugi::node_doctype:
        // A doctype node's value holds the declaration's body, which may carry entity values.
        out += node.value();
        out += '\n';
        break;
      case pugi::node_pi:
        // A processing instruction's target is included too, separated from its content by a
        // space.
        out += node.name();
        out += ' ';
        out += node.value();
        out += '\n';
        break;
      // Only elements are descended into; text nodes are not unshown strings.
      case pugi::node_element: out += unshown_strings(node); break;
      default: break;
    }
  }
  return out;
}

std::string attribute_strings(const pugi::xml_node& root) {
  std::string out;
  // With no filter, so attributes inside elements that other callers skip are read too.
  visit_attributes(root, nullptr, [&](pugi::xml_attribute& attribute) {
    out += attribute.value();
    out += '\n';
  });
  return out;
}

std::size_t clear_authors(const pugi::xml_node& root) {
  std::size_t count = 0;
  for (pugi::xml_attribute attribute : root.attributes()) {
    // Stops at once on a bibliography mark, so none of its attributes is emptied; its children are
    // still walked below.
    if (is_bibliography_mark(root)) break;
    // Counts only attributes that held something and were set; an author attribute that is already
    // empty adds nothing.
    if (is_author_attribute(attribute) && *attribute.value()) count += attribute.set_value("") ? 1 : 0;
  }
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    if (is_author_element(child)) {
      for (pugi::xml_node data = child.first_child(); data; data = data.next_sibling()) {
        // Only the author element's own text and CDATA children are emptied. The recursion below
        // still walks into it.
        if ((data.type() == pugi::node_pcdata || data.type() == pugi::node_cdata) && *data.value()) {
          data.set_value("");
          ++count;
        }
      }
    }
    count += clear_authors(child);
  }
  return count;
}

void reserve_bookmark_names(const pugi::xml_node& root, BookmarkNames& names) {
  // Only registers names; the writer is ignored, so the tree is not changed.
  visit_bookmark_names(root, [&](const std::string& name, const NameWriter&) { names.reserve(name); });
}

std::size_t rename_bookmarks(const pugi::xml_node& root, BookmarkNames& names) {
  std::size_t count = 0;
  visit_bookmark_names(root, [&](const std::string& name, const NameWriter& write) {
    const std::string new_name = names.renamed(name);
    // A name that keeps its value is neither written nor counted.
    if (new_name == name) return;
    write(new_name);
    ++count;
  });
  return count;
}

std::string bookmark_name_strings(const pugi::xml_node& root) {
  std::string out;
  // Each name is appended in the form searchable_bookmark_name gives it.
  visit_bookmark_names(root, [&](const std::string& name, const NameWriter&) { out += searchable_bookmark_name(name); });
  return out;
}

namespace {

template <typename Visit>
void visit_bibliography_fields(const pugi::xml_node& node, Visit visit) {
  // The walk goes on below a mark too, so a mark nested inside another is visited as well.
  if (is_bibliography_mark(node)) {
    for (pugi::xml_attribute attribute : node.attributes()) {
      if (is_bibliography_field(attribute)) visit(node, attribute);
    }
  }
  for (pugi::xml_node child : node.children()) {
    if (child.type() == pugi::node_element) visit_bibliography_fields(child, visit);
  }
}

}  // namespace

std::size_t replace_in_bibliography_marks(const pugi::xml_node& root,
                                          const std::vector<SurfaceReplacement>& link_surfaces) {
  std::size_t count = 0;
  visit_bibliography_fields(root, [&](const pugi::xml_node&, pugi::xml_attribute& attribute) {
    count += replace_in_attribute(attribute, find_in_link_target(attribute.value(), link_surfaces));
  });
  return count;
}

std::string bibliography_strings(const pugi::xml_node& root) {
  std::string out;
  visit_bibliography_fields(root, [&](const pugi::xml_node&, pugi::xml_attribute& attribute) {
    out += attribute.value();
    out += '\n';
  });
  // As for link targets, the escaped and unescaped forms are both searched.
  return out.empty() ? out : out + unescaped(out);
}

std::string bibliography_mark_name(const pugi::xml_node& root) {
  std::string name;
  visit_bibliography_fields(root, [&](const pugi::xml_node& mark, pugi::xml_attribute&) {
    // Only the first field visited sets the name. A mark with only a type attribute has no fields,
    // so it is never reached and gives no name.
    if (name.empty()) name = mark.name();
  });
  return name;
}

namespace {

// Unlike local_name, this cuts at the first colon: "a:b:c" gives "b:c" here but "c" there.
std::string_view local_part(const char* name) {
  const std::string_view text(name);
  const std::size_t colon = text.find(':');
  return colon == std::string_view::npos ? text : text.substr(colon + 1);
}

void visit_every_attribute(const pugi::xml_node& node,
                           const std::function<void(const pugi::xml_node&, pugi::xml_attribute&)>& visit) {
  // No filter and no choice of attribute: every element of the subtree is visited, the root
  // included.
  for (pugi::xml_attribute attribute : node.attributes()) visit(node, attribute);
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) visit_every_attribute(child, visit);
  }
}

}  // namespace

bool names_a_style(const pugi::xml_node& element, const pugi::xml_attribute& attribute) {
  const std::string_view attr = local_part(attribute.name());
  const std::string_view elem = local_part(element.name());
  // For example, style:name on style:style, w:val on w:pStyle (whose local name ends in "Style")
  // or on w:basedOn, and w:ascii on w:rFonts. It does not match w:asciiTheme or w:hint.
  if (attr == "styleId" || attr.ends_with("style-name") || attr == "master-page-name" || attr == "font-name")
    return true;
  if (attr == "val") {
    return elem.ends_with("Style") || elem == "basedOn" || elem == "next" || elem == "link" ||
           elem == "styleLink" || elem == "numStyleLink";
  }
  if (attr == "name" || attr == "display-name") {
    return elem == "style" || elem == "default-style" || elem == "list-style" || elem == "font-face" ||
           elem == "page-layout" || elem == "master-page" || elem == "font";
  }
  // A run's fonts, named as the font table names them.
  return elem == "rFonts" && !attr.ends_with("Theme") && attr != "hint";
}

std::size_t replace_in_every_attribute(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& link_surfaces,
                                       const std::vector<SurfaceReplacement>* font_surfaces) {
  std::size_t count = 0;
  const ValueMatcher matcher(link_surfaces);  // folded once for every attribute
  // Without font surfaces this matcher is built from an empty list and is never used, because
  // `font` stays false.
  const ValueMatcher font_matcher(font_surfaces ? *font_surfaces : std::vector<SurfaceReplacement>{});
  visit_every_attribute(root, [&](const pugi::xml_node& element, pugi::xml_attribute& attribute) {
    // Empty values are skipped before any search.
    if (!*attribute.value()) return;
    const bool font = font_surfaces && names_a_font(element, attribute);
    std::vector<ByteSpan> spans = (font ? font_matcher : matcher).find(attribute.value());
    // A style or font name and every reference to it get the same new name,
    // one a name may hold.
    if (font || names_a_style(element, attribute)) {
      // A definition and each reference to it turn into the same bare placeholder, so they go on
      // naming one another.
      for (ByteSpan& span : spans) span.placeholder = bare_placeholder(span.placeholder);
    }
    count += replace_in_attribute(attribute, spans);
  });
  return count;
}

std::size_t replace_in_unshown(const pugi::xml_node& root, const std::vector<SurfaceReplacement>& surfaces) {
  std::size_t count = 0;
  for (pugi::xml_node node : root.children()) {
    const pugi::xml_node_type type = node.type();
    // Only comments and processing instructions are rewritten; elements are walked for more of
    // them.
    if (type == pugi::node_element) {
      count += replace_in_unshown(node, surfaces);
    } else if (type == pugi::node_comment || type == pugi::node_pi) {
      const std::string value = node.value();
      const auto spans = find_surfaces(value, surfaces);
      if (spans.empty()) continue;
      std::string written = apply_spans(value, spans);
      // Neither may end early: "--" closes no comment here, "?>" no instruction.
      for (const std::string_view close : {std::string_view("--"), std::string_view("?>")}) {
        // Inserts a space after the first character of each closing pair. "a--b" becomes "a- -b",
        // and "---" becomes "- - -", because the search resumes at the same place and so finds the
        // pair the insertion leaves next.
        for (std::size_t at = written.find(close); at != std::string::npos; at = written.find(close, at)) {
          written.insert(at + 1, " ");
        }
      }
      node.set_value(written.c_str());
      // The count is taken from the spans; the inserted spaces do not change it.
      count += spans.size();
    }
  }
  return count;
}

}  // namespace veskor::backend::exporting
