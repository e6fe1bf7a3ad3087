#include "export/office_writer.hpp"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "export/entry_names.hpp"
#include "export/font_names.hpp"
#include "export/link_targets.hpp"
#include "export/thumbnails.hpp"
#include "export/xml_text.hpp"
#include "extraction/office_parts.hpp"
#include "export/zip_package.hpp"

namespace veskor::backend::exporting {
namespace {

// The element names of one dialect, read the way text extraction reads them,
// so that the mapped text equals the document's text character for character.
struct Dialect {
  const char* main_part;
  const char* body_path;
  const char* content_type;
  const char* paragraph;
  const char* heading;
  const char* text_run;  // nullptr: character data inside a paragraph is text
  const char* tab;
  const char* line_break;
  const char* carriage_return;
  const char* spaces;
  const char* table;
  const char* row;
  const char* cell;
  const char* comment;  // read after the body instead of where it stands; may be nullptr
  std::vector<const char*> skipped;
};

const Dialect kDocx{"word/document.xml", "w:document/w:body",
                    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                    "w:p", "w:p", "w:t", "w:tab", "w:br", "w:cr", nullptr, "w:tbl", "w:tr", "w:tc", nullptr,
                    {"w:del", "w:instrText", "w:delInstrText", "mc:Fallback", "w:pPr", "w:rPr"}};

const Dialect kOdt{"content.xml", "office:document-content/office:body/office:text",
                   "application/vnd.oasis.opendocument.text",
                   "text:p", "text:h", nullptr, "text:tab", "text:line-break", "text:line-break", "text:s",
                   "table:table", "table:table-row", "table:table-cell", "office:annotation",
                   {"dc:creator", "dc:date", "meta:creator-initials", "text:note-citation", "text:tracked-changes",
                    "office:forms"}};

const Dialect& dialect_of(OfficeKind kind) { return kind == OfficeKind::Docx ? kDocx : kOdt; }

bool named(const pugi::xml_node& node, const char* name) { return name && std::strcmp(node.name(), name) == 0; }

class MappedWalker {
 public:
  MappedWalker(const Dialect& d, XmlText& out, std::vector<pugi::xml_node>& hidden)
      : d_(d), out_(out), hidden_(hidden) {}

  // The comments met so far, in document order.
  const std::vector<pugi::xml_node>& comments() const { return comments_; }

  void walk(const pugi::xml_node& node, TextMap& map, bool in_paragraph) {
    for (pugi::xml_node child : node.children()) {
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        if (in_paragraph && d_.text_run == nullptr) add_node(child, map);
        continue;
      }
      if (child.type() != pugi::node_element) continue;
      if (is_skipped(child)) {
        hidden_.push_back(child);
        continue;
      }
      if (named(child, d_.comment)) {
        comments_.push_back(child);
        continue;
      }
      if (named(child, d_.text_run)) {
        pugi::xml_node data = child.first_child();
        if (data.type() == pugi::node_pcdata || data.type() == pugi::node_cdata) add_node(data, map);
      } else if (named(child, d_.tab)) {
        map.add_made_up("\t");
      } else if (named(child, d_.line_break) || named(child, d_.carriage_return)) {
        map.add_made_up("\n");
      } else if (named(child, d_.spaces)) {
        const int count = std::max(1, std::min(child.attribute("text:c").as_int(1), 1000));
        map.add_made_up(std::string(static_cast<std::size_t>(count), ' '));
      } else if (named(child, d_.paragraph) || named(child, d_.heading)) {
        walk(child, map, true);
        map.add_made_up("\n");
      } else if (named(child, d_.table)) {
        table(child, map);
      } else {
        walk(child, map, in_paragraph);
      }
    }
  }

 private:
  void add_node(const pugi::xml_node& node, TextMap& map) {
    map.add(static_cast<int>(out_.nodes.size()), node.value());
    out_.nodes.push_back(node);
  }

  bool is_skipped(const pugi::xml_node& node) const {
    return std::any_of(d_.skipped.begin(), d_.skipped.end(), [&](const char* name) { return named(node, name); });
  }

  void table(const pugi::xml_node& table_node, TextMap& map) {
    for (pugi::xml_node row : table_node.children()) {
      if (!named(row, d_.row)) {
        if (row.type() == pugi::node_element && is_skipped(row)) hidden_.push_back(row);
        if (row.type() == pugi::node_element && !is_skipped(row) && std::strstr(row.name(), "rows")) table(row, map);
        continue;
      }
      bool first = true;
      for (pugi::xml_node cell : row.children()) {
        if (!named(cell, d_.cell)) continue;
        TextMap cell_map;
        walk(cell, cell_map, false);
        cell_map.trim_back('\n');
        cell_map.replace_chars('\n', ' ');
        cell_map.replace_chars('\t', ' ');
        if (!first) map.add_made_up("\t");
        map.append(cell_map);
        first = false;
      }
      map.add_made_up("\n");
    }
  }

  const Dialect& d_;
  XmlText& out_;
  std::vector<pugi::xml_node>& hidden_;
  std::vector<pugi::xml_node> comments_;
};

struct Part {
  std::string name;
  pugi::xml_document doc;
};

// The document's text as extraction reads it: the body, then the headers,
// footers, notes and comments, then the metadata, each mapped to the text
// nodes it came from in whichever part holds them.
struct MappedDocument {
  std::vector<std::unique_ptr<Part>> parts;  // the main part first
  XmlText text;
  std::vector<pugi::xml_node> hidden;
  // Text beside the body (headers, footers, notes, comments, metadata): after
  // the placed replacements, surfaces are also searched there, as a copy of a
  // name in a footer is rarely marked on its own.
  std::vector<pugi::xml_node> searched;

  std::set<std::string> part_names() const {
    std::set<std::string> out;
    for (const auto& part : parts) out.insert(part->name);
    return out;
  }
};

// A part beside the main one; nullptr when it is missing or not well-formed,
// as extraction then leaves it out too.
Part* load_side_part(ZipPackage& package, MappedDocument& mapped, const std::string& name) {
  if (!package.contains(name)) return nullptr;
  auto part = std::make_unique<Part>();
  part->name = name;
  try {
    if (!load_xml(part->doc, package.read(name))) return nullptr;
  } catch (const ExportFailure&) {
    return nullptr;
  }
  mapped.parts.push_back(std::move(part));
  return mapped.parts.back().get();
}

// Appends a section (a header, the comments) after an empty line when it shows anything.
void append_section(TextMap& map, const TextMap& section) {
  if (!extraction::has_visible_text(section.text())) return;
  map.add_made_up("\n");
  map.append(section);
}

void map_metadata(ZipPackage& package, MappedDocument& mapped, const std::vector<const char*>& parts) {
  TextMap section;
  for (const char* name : parts) {
    Part* part = load_side_part(package, mapped, name);
    if (!part) continue;
    mapped.searched.push_back(part->doc.document_element());
    for (const pugi::xml_node& field : extraction::metadata_fields(part->doc.document_element())) {
      section.add(static_cast<int>(mapped.text.nodes.size()), field.first_child().value());
      mapped.text.nodes.push_back(field.first_child());
      section.add_made_up("\n");
    }
  }
  append_section(mapped.text.map, section);
}

void read_mapped(ZipPackage& package, OfficeKind kind, MappedDocument& mapped) {
  const Dialect& d = dialect_of(kind);
  auto main = std::make_unique<Part>();
  main->name = d.main_part;
  if (!load_xml(main->doc, package.read(d.main_part))) {
    throw ExportFailure(kExportFailed, "The document's text part is not well-formed.");
  }
  const pugi::xml_node body = main->doc.first_element_by_path(d.body_path);
  if (!body) throw ExportFailure(kExportFailed, "The document has no body.");
  mapped.parts.push_back(std::move(main));
  MappedWalker walker(d, mapped.text, mapped.hidden);
  walker.walk(body, mapped.text.map, false);
  if (kind == OfficeKind::Docx) {
    for (const std::string& name : extraction::docx_side_parts(package.names())) {
      Part* part = load_side_part(package, mapped, name);
      if (!part) continue;
      mapped.searched.push_back(part->doc.document_element());
      TextMap section;
      walker.walk(part->doc.document_element(), section, false);
      append_section(mapped.text.map, section);
    }
    map_metadata(package, mapped, {"docProps/core.xml", "docProps/app.xml"});
    return;
  }
  if (Part* styles = load_side_part(package, mapped, "styles.xml")) {
    // Only the master pages' headers and footers hold paragraphs here.
    const pugi::xml_node master = styles->doc.document_element();
    mapped.searched.push_back(master);
    TextMap section;
    walker.walk(master, section, false);
    append_section(mapped.text.map, section);
  }
  TextMap comments;
  for (std::size_t i = 0; i < walker.comments().size(); ++i) {
    const pugi::xml_node comment = walker.comments()[i];  // the walk may add replies
    walker.walk(comment, comments, false);
  }
  append_section(mapped.text.map, comments);
  mapped.searched.insert(mapped.searched.end(), walker.comments().begin(), walker.comments().end());
  map_metadata(package, mapped, {"meta.xml"});
}

void add_warning(ExportedFile& file, const char* code) {
  if (std::find(file.warning_codes.begin(), file.warning_codes.end(), code) == file.warning_codes.end()) {
    file.warning_codes.emplace_back(code);
  }
}

// The texts of a part that are searched for the parts of people's names
// too: its link targets and bookmark names (named by the part) and its
// bibliography fields (named by the part and the element).
void add_name_strings(const std::string& part, const pugi::xml_node& root, std::vector<PartText>& out) {
  std::string names = link_target_strings(root) + bookmark_name_strings(root);
  if (!names.empty()) out.push_back({part, std::move(names), true});
  std::string fields = bibliography_strings(root);
  if (!fields.empty()) out.push_back({part + " " + bibliography_mark_name(root), std::move(fields), true});
}

}  // namespace

ExportedFile write_office(const ExportSource& source, OfficeKind kind) {
  const Dialect& d = dialect_of(kind);
  ZipPackage package(source.original_bytes);
  MappedDocument mapped;
  read_mapped(package, kind, mapped);
  const auto surfaces = surfaces_of(source.replacements);

  ExportedFile file;
  file.content_type = d.content_type;
  std::optional<std::vector<ByteSpan>> spans;
  if (mapped.text.map.text() == source.document_text) spans = byte_spans(source.document_text, source.replacements);
  if (!spans) {
    // The document no longer reads as the stored text: place by search instead.
    add_warning(file, kWarnTextMapMismatch);
    spans = find_surfaces(mapped.text.map.text(), surfaces);
  }
  std::vector<std::string> values;
  for (const auto& node : mapped.text.nodes) values.emplace_back(node.value());
  std::size_t unplaced = 0;
  apply_edits(values, mapped.text.map.edits_for(*spans, unplaced));
  if (unplaced > 0) add_warning(file, kWarnReplacementUnplaced);
  write_back(mapped.text, values);

  // Bookmarks are renamed before anything else reads the names, so that the
  // anchors and field references that name them get the same new names.
  const auto link_surfaces = link_target_surfaces(source);
  const auto font_surfaces = font_name_surfaces(source);
  BookmarkNames bookmarks(link_surfaces, kind == OfficeKind::Docx ? kWordBookmarkNames : kOpenDocumentBookmarkNames);
  for (const auto& part : mapped.parts) reserve_bookmark_names(part->doc, bookmarks);
  for (const auto& part : mapped.parts) rename_bookmarks(part->doc, bookmarks);

  for (const auto* roots : {&mapped.hidden, &mapped.searched}) {
    for (const pugi::xml_node& root : *roots) {
      if (!root) continue;
      XmlText text;
      gather_text(root, text, nullptr);
      replace_surfaces(text, surfaces);
    }
  }
  // Entries named after a person are renamed, and every reference to them,
  // before the attributes are searched.
  const EntryNames entries(package.names(), link_surfaces);
  std::map<std::string, std::string> changed;
  for (const auto& part : mapped.parts) {
    entries.rename_references(part->doc);
    replace_in_unshown(part->doc, link_surfaces);
    replace_surfaces_in_attributes(part->doc, surfaces, nullptr);
    replace_in_link_targets(part->doc, link_surfaces);
    replace_in_bibliography_marks(part->doc, link_surfaces);
    replace_in_every_attribute(part->doc, link_surfaces, &font_surfaces);
    clear_authors(part->doc);
    changed[part->name] = save_xml(part->doc);
  }
  replace_in_other_parts(package, mapped.part_names(), surfaces, changed, &link_surfaces, &bookmarks, &entries,
                         &font_surfaces);
  // Embedded objects are named as the written package names them.
  file.unresolved_surfaces = entries.written_names(embedded_entries(package));
  if (!file.unresolved_surfaces.empty()) add_warning(file, kWarnEmbeddedContent);
  std::set<std::string> dropped;
  drop_thumbnails(package, changed, dropped);
  file.bytes = package.with_replaced(changed, dropped, entries.renamed());
  return file;
}

std::vector<PartText> office_text_outside_body(std::string_view bytes, OfficeKind kind) {
  ZipPackage package(bytes);
  MappedDocument mapped;
  read_mapped(package, kind, mapped);
  std::vector<PartText> out;
  for (const auto& part : mapped.parts) out.push_back({part->name, attribute_strings(part->doc)});
  for (const pugi::xml_node& hidden : mapped.hidden) {
    // Hidden pieces (deleted revisions, field codes, comment authors) count
    // for the part that holds them.
    for (std::size_t i = 0; i < mapped.parts.size(); ++i) {
      if (hidden.root() == mapped.parts[i]->doc.root()) out[i].text += "\n" + readable_strings(hidden, nullptr);
    }
  }
  for (PartText& part : other_parts_text(package, mapped.part_names())) out.push_back(std::move(part));
  // Link targets, bookmark names and bibliography fields, wherever they
  // stand (the relationships of a part too).
  for (const auto& part : mapped.parts) add_name_strings(part->name, part->doc, out);
  const std::set<std::string> handled = mapped.part_names();
  for (const std::string& name : package.names()) {
    if (!is_xml_entry(name) || handled.count(name)) continue;
    pugi::xml_document doc;
    if (!load_xml(doc, package.read(name))) continue;  // its raw bytes are read by other_parts_text
    add_name_strings(name, doc, out);
  }
  return out;
}

}  // namespace veskor::backend::exporting
