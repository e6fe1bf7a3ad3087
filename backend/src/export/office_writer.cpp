#include "export/office_writer.hpp"

#include <algorithm>
#include <cstring>
#include <set>

#include "export/xml_text.hpp"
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
  std::vector<const char*> skipped;
};

const Dialect kDocx{"word/document.xml", "w:document/w:body",
                    "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                    "w:p", "w:p", "w:t", "w:tab", "w:br", "w:cr", nullptr, "w:tbl", "w:tr", "w:tc",
                    {"w:del", "w:instrText", "w:delInstrText", "mc:Fallback", "w:pPr", "w:rPr"}};

const Dialect kOdt{"content.xml", "office:document-content/office:body/office:text",
                   "application/vnd.oasis.opendocument.text",
                   "text:p", "text:h", nullptr, "text:tab", "text:line-break", "text:line-break", "text:s",
                   "table:table", "table:table-row", "table:table-cell",
                   {"office:annotation", "text:note-citation", "text:tracked-changes", "office:forms"}};

const Dialect& dialect_of(OfficeKind kind) { return kind == OfficeKind::Docx ? kDocx : kOdt; }

bool named(const pugi::xml_node& node, const char* name) { return name && std::strcmp(node.name(), name) == 0; }

class MappedWalker {
 public:
  MappedWalker(const Dialect& d, XmlText& out, std::vector<pugi::xml_node>& hidden)
      : d_(d), out_(out), hidden_(hidden) {}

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
};

struct MainPart {
  pugi::xml_document doc;
  XmlText body;
  std::vector<pugi::xml_node> hidden;
};

void read_main_part(ZipPackage& package, const Dialect& d, MainPart& main) {
  if (!load_xml(main.doc, package.read(d.main_part))) {
    throw ExportFailure(kExportFailed, "The document's text part is not well-formed.");
  }
  const pugi::xml_node body = main.doc.first_element_by_path(d.body_path);
  if (!body) throw ExportFailure(kExportFailed, "The document has no body.");
  MappedWalker(d, main.body, main.hidden).walk(body, main.body.map, false);
}

void add_warning(ExportedFile& file, const char* code) {
  if (std::find(file.warning_codes.begin(), file.warning_codes.end(), code) == file.warning_codes.end()) {
    file.warning_codes.emplace_back(code);
  }
}

}  // namespace

ExportedFile write_office(const ExportSource& source, OfficeKind kind) {
  const Dialect& d = dialect_of(kind);
  ZipPackage package(source.original_bytes);
  MainPart main;
  read_main_part(package, d, main);
  const auto surfaces = surfaces_of(source.replacements);

  ExportedFile file;
  file.content_type = d.content_type;
  std::optional<std::vector<ByteSpan>> spans;
  if (main.body.map.text() == source.document_text) spans = byte_spans(source.document_text, source.replacements);
  if (!spans) {
    // The body no longer reads as the stored text: place by search instead.
    add_warning(file, kWarnTextMapMismatch);
    spans = find_surfaces(main.body.map.text(), surfaces);
  }
  std::vector<std::string> values;
  for (const auto& node : main.body.nodes) values.emplace_back(node.value());
  std::size_t unplaced = 0;
  apply_edits(values, main.body.map.edits_for(*spans, unplaced));
  if (unplaced > 0) add_warning(file, kWarnReplacementUnplaced);
  write_back(main.body, values);

  for (const pugi::xml_node& hidden : main.hidden) {
    XmlText text;
    gather_text(hidden, text, nullptr);
    replace_surfaces(text, surfaces);
  }
  replace_surfaces_in_attributes(main.doc, surfaces, nullptr);

  std::map<std::string, std::string> changed{{d.main_part, save_xml(main.doc)}};
  replace_in_other_parts(package, {d.main_part}, surfaces, changed);
  file.unresolved_surfaces = embedded_entries(package);
  if (!file.unresolved_surfaces.empty()) add_warning(file, kWarnEmbeddedContent);
  file.bytes = package.with_replaced(changed);
  return file;
}

std::vector<PartText> office_text_outside_body(std::string_view bytes, OfficeKind kind) {
  const Dialect& d = dialect_of(kind);
  ZipPackage package(bytes);
  MainPart main;
  read_main_part(package, d, main);
  std::string hidden_text = attribute_strings(main.doc);
  for (const pugi::xml_node& hidden : main.hidden) hidden_text += "\n" + readable_strings(hidden, nullptr);
  std::vector<PartText> out{{d.main_part, hidden_text}};
  for (PartText& part : other_parts_text(package, {d.main_part})) out.push_back(std::move(part));
  return out;
}

}  // namespace veskor::backend::exporting
