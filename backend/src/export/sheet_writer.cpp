/*
 * Reads an xlsx package into a Workbook and rebuilds, as a TextMap, the text that extraction lays
 * out: per sheet its name line and its rows, then sections for headers and footers, side parts and
 * metadata. Each mapped piece is a Target whose index in book.targets is its id in the map.
 * write_xlsx turns the replacement spans into edits on those target values and writes each changed
 * value back as an inline string, a text node or a sheet name. It then searches the rest of each
 * part for the surfaces and repackages the changed parts. xlsx_text_outside_body reads the same
 * Workbook and lists what the map leaves out. read_workbook must run before either uses targets or
 * map.
 */
#include "export/sheet_writer.hpp"

#include <glib.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "export/thumbnails.hpp"
#include "export/xml_text.hpp"
#include "export/zip_package.hpp"
#include "extraction/office_parts.hpp"
#include "extraction/workbook_cells.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr const char* kWorkbookPart = "xl/workbook.xml";
constexpr const char* kSharedStringsPart = "xl/sharedStrings.xml";
constexpr const char* kStylesPart = "xl/styles.xml";

struct Sheet {
  // The sheet's own <sheet> element in the workbook part; a renamed sheet gets its new name
  // written into its name attribute.
  pugi::xml_node entry;  // <sheet> of the workbook
  std::string path;
  // Held through a pointer so the document keeps its address while book.sheets grows; nodes kept
  // in targets and the root comparison in sheet_header_changed point into it.
  std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();
};

// A writable piece of the workbook's text: a sheet name or a cell value.
struct Target {
  // Which of the three kinds a target is follows from its nodes: text_node set for side text, cell
  // set for a cell value, neither for a sheet name. Side text is pushed with sheet -1.
  int sheet = -1;
  pugi::xml_node cell;  // empty for a sheet name
  std::string value;
  pugi::xml_node text_node;  // text beside the cells (header, comment, text box, metadata)
};

// A part read beside the sheets for its text.
struct SidePart {
  std::string name;
  pugi::xml_document doc;
};

// The workbook read the way text extraction reads it.
struct Workbook {
  ZipPackage package;
  pugi::xml_document workbook;
  pugi::xml_document shared_doc;
  // Item texts in document order, so a cell's "s" index selects its string here.
  std::vector<std::string> shared;
  std::vector<Sheet> sheets;
  // A target's position here is the id given to TextMap::add, so edits come back as indices into
  // this vector.
  std::vector<Target> targets;
  std::vector<std::unique_ptr<SidePart>> side_parts;
  extraction::DateFormats dates;
  TextMap map;

  explicit Workbook(std::string_view bytes) : package(bytes) {}
};

void load_part(Workbook& book, const std::string& name, pugi::xml_document& doc) {
  // A part that does not parse stops the whole export.
  if (!load_xml(doc, book.package.read(name))) throw ExportFailure(kExportFailed, "A part of the workbook is not well-formed.");
}

std::string cell_value(const Workbook& book, const pugi::xml_node& cell) {
  // A shared-string cell whose index has no item yields no value and fails the export, since the
  // map could not reproduce extraction's text.
  std::optional<std::string> value = extraction::cell_text(cell, book.shared, book.dates);
  if (!value) throw ExportFailure(kExportFailed, "A cell refers to a missing string.");
  return std::move(*value);
}

using extraction::attribute_local;
using extraction::child_local;
using extraction::children_local;

SidePart* load_side_part(Workbook& book, const std::string& name) {
  // Unlike load_part, an absent or unreadable side part is skipped, not fatal. On success the part
  // is owned by book.side_parts and the returned pointer stays valid.
  if (!book.package.contains(name)) return nullptr;
  auto part = std::make_unique<SidePart>();
  part->name = name;
  try {
    if (!load_xml(part->doc, book.package.read(name))) return nullptr;
  } catch (const ExportFailure&) {
    return nullptr;
  }
  book.side_parts.push_back(std::move(part));
  return book.side_parts.back().get();
}

// Maps text beside the cells as a section after an empty line, the way
// extraction appends it.
void map_side_section(Workbook& book, const std::vector<extraction::SideText>& entries) {
  TextMap section;
  for (const extraction::SideText& entry : entries) {
    // An entry with no node stands for a line break between fields.
    if (!entry.node) {
      section.add_made_up("\n");
      continue;
    }
    section.add(static_cast<int>(book.targets.size()), entry.node.value());
    book.targets.push_back({-1, {}, entry.node.value(), entry.node});
  }
  // A section without visible text is not mapped, so it adds no lines. Its targets still stay in
  // book.targets.
  if (!extraction::has_visible_text(section.text())) return;
  // Together with the line break that ends the text before, this gives an empty line ahead of the
  // section.
  book.map.add_made_up("\n");
  book.map.append(section);
}

void read_workbook(Workbook& book) {
  load_part(book, kWorkbookPart, book.workbook);
  pugi::xml_document rels;
  load_part(book, "xl/_rels/workbook.xml.rels", rels);
  std::map<std::string, std::string> targets;
  for (pugi::xml_node rel : children_local(rels.document_element(), "Relationship")) {
    // Relationship id to part path, so each <sheet> can be resolved through its r:id.
    targets[attribute_local(rel, "Id").value()] = extraction::workbook_part_path(attribute_local(rel, "Target").value());
  }
  const pugi::xml_node workbook_root = book.workbook.document_element();
  for (pugi::xml_node sheet : children_local(child_local(workbook_root, "sheets"), "sheet")) {
    const auto target = targets.find(attribute_local(sheet, "id").value());
    // A sheet whose relationship id is unknown fails the export.
    if (target == targets.end()) throw ExportFailure(kExportFailed, "A sheet of the workbook is missing.");
    Sheet entry;
    entry.entry = sheet;
    entry.path = target->second;
    load_part(book, entry.path, *entry.doc);
    book.sheets.push_back(std::move(entry));
  }
  if (book.package.contains(kSharedStringsPart)) {
    load_part(book, kSharedStringsPart, book.shared_doc);
    for (pugi::xml_node item : children_local(book.shared_doc.document_element(), "si")) {
      book.shared.push_back(extraction::string_item_text(item));
    }
  }
  // Styles only supply date formats. Without them, or when they fail to load, dates keep their
  // default formats.
  if (book.package.contains(kStylesPart)) {
    pugi::xml_document styles;
    try {
      if (load_xml(styles, book.package.read(kStylesPart))) {
        book.dates = extraction::DateFormats(styles.document_element(), extraction::uses_1904_dates(workbook_root));
      }
    } catch (const ExportFailure&) {
      // Extraction reads such a workbook without dates too.
    }
  }

  std::vector<extraction::SideText> headers;
  for (std::size_t s = 0; s < book.sheets.size(); ++s) {
    // Separates this sheet from the one before; the first sheet gets no leading line break.
    if (!book.map.text().empty()) book.map.add_made_up("\n");
    const std::string name = attribute_local(book.sheets[s].entry, "name").value();
    // The map holds the one-line form, while the target keeps the raw name, which is what edits
    // change.
    book.map.add(static_cast<int>(book.targets.size()), extraction::one_line(name));
    book.targets.push_back({static_cast<int>(s), {}, name, {}});
    book.map.add_made_up("\n");
    const pugi::xml_node sheet_root = book.sheets[s].doc->document_element();
    // Headers and footers of all sheets are gathered here and mapped once, as one section after
    // every sheet.
    extraction::side_text(child_local(sheet_root, "headerFooter"), headers);
    for (pugi::xml_node row : children_local(child_local(sheet_root, "sheetData"), "row")) {
      std::vector<int> at_column;  // target per column, -1 for none
      for (pugi::xml_node cell : children_local(row, "c")) {
        const auto column = extraction::column_of(attribute_local(cell, "r").value());
        // A cell without a readable reference goes right after the last column seen. For example,
        // cells A1, C1 and then one without "r" give at_column [t0, -1, t1, t2].
        const std::size_t at = column ? *column : at_column.size();
        if (at >= at_column.size()) at_column.resize(at + 1, -1);
        // A column seen twice keeps only its last cell in the row's line.
        at_column[at] = static_cast<int>(book.targets.size());
        book.targets.push_back({static_cast<int>(s), cell, cell_value(book, cell), {}});
      }
      bool any = false;
      for (int t : at_column) any = any || (t >= 0 && !book.targets[static_cast<std::size_t>(t)].value.empty());
      // A row whose cells are all empty writes no line at all.
      if (!any) continue;
      for (std::size_t i = 0; i < at_column.size(); ++i) {
        // Empty columns still get their tab: cells in A and C map as "a\t\tc\n".
        if (i) book.map.add_made_up("\t");
        if (at_column[i] >= 0) book.map.add(at_column[i], extraction::one_line(book.targets[static_cast<std::size_t>(at_column[i])].value));
      }
      book.map.add_made_up("\n");
    }
  }
  map_side_section(book, headers);
  for (const std::string& name : extraction::workbook_side_parts(book.package.names())) {
    SidePart* part = load_side_part(book, name);
    if (!part) continue;
    std::vector<extraction::SideText> entries;
    extraction::side_text(part->doc.document_element(), entries);
    map_side_section(book, entries);
  }
  std::vector<extraction::SideText> metadata;
  for (const char* name : {"docProps/core.xml", "docProps/app.xml"}) {
    SidePart* part = load_side_part(book, name);
    if (!part) continue;
    for (const pugi::xml_node& field : extraction::metadata_fields(part->doc.document_element())) {
      // Each metadata field's text is followed by a line break entry.
      metadata.push_back({field.first_child()});
      metadata.push_back({});
    }
  }
  map_side_section(book, metadata);
}

// What a sheet name may hold: no []:*?/\, at most 31 characters, not empty.
std::string sheet_name_of(const std::string& wanted, const std::set<std::string>& taken) {
  std::string clean;
  for (char c : wanted) {
    // Drops the characters a sheet name may not hold, e.g. "Q1/Q2" becomes "Q1Q2".
    if (std::strchr("[]:*?/\\", c) == nullptr) clean += c;
  }
  // Counts characters, not bytes, and cuts at a character boundary, so the UTF-8 stays whole.
  if (g_utf8_strlen(clean.c_str(), -1) > 31) {
    const char* cut = g_utf8_offset_to_pointer(clean.c_str(), 31);
    clean.resize(static_cast<std::size_t>(cut - clean.c_str()));
  }
  if (clean.empty()) clean = "Sheet";
  std::string name = clean;
  // A name already taken gets " 2", " 3" and so on until it is free. The caller removes the
  // sheet's own current name from taken first.
  for (int n = 2; taken.count(name); ++n) name = clean.substr(0, 28) + " " + std::to_string(n);
  return name;
}

void write_inline_string(pugi::xml_node cell, const std::string& value) {
  for (const char* local : {"f", "v", "is"}) {
    while (pugi::xml_node child = child_local(cell, local)) cell.remove_child(child);
  }
  if (!cell.attribute("t")) cell.append_attribute("t");
  cell.attribute("t") = "inlineStr";
  // New elements take the cell's own namespace prefix, if it has one.
  const std::string name = cell.name();
  const std::string prefix = name.find(':') == std::string::npos ? "" : name.substr(0, name.find(':') + 1);
  pugi::xml_node t = cell.append_child((prefix + "is").c_str()).append_child((prefix + "t").c_str());
  // Keeps leading and trailing spaces of the value.
  t.append_attribute("xml:space") = "preserve";
  t.text() = value.c_str();
}

std::set<unsigned long long> shared_in_use(const Workbook& book) {
  std::set<unsigned long long> used;
  for (const Sheet& sheet : book.sheets) {
    for (pugi::xml_node row : children_local(child_local(sheet.doc->document_element(), "sheetData"), "row")) {
      for (pugi::xml_node cell : children_local(row, "c")) {
        if (std::strcmp(attribute_local(cell, "t").value(), "s") == 0) {
          // A value that is no number reads as ~0, which matches no item.
          used.insert(child_local(cell, "v").text().as_ullong(~0ull));
        }
      }
    }
  }
  return used;
}

// Leaves out the cell values of sheetData, which the mapped text covers.
bool is_cell_value(const pugi::xml_node& node) {
  const std::string_view name = extraction::local_name(node);
  return (name == "v" || name == "is") && extraction::local_name(node.parent()) == "c";
}

// Leaves out the header and footer texts of a sheet, which the mapped text covers.
bool is_cell_value_or_header(const pugi::xml_node& node) {
  return is_cell_value(node) || extraction::local_name(node) == "headerFooter";
}

bool is_sheet_list(const pugi::xml_node& node) { return extraction::local_name(node) == "sheets"; }

bool sheet_header_changed(const Workbook& book, const std::vector<std::string>& values, std::size_t sheet) {
  // Header and footer targets carry sheet -1, so changed_sheets never records them. This finds a
  // changed one by whether its node belongs to this sheet's document.
  for (std::size_t i = 0; i < book.targets.size(); ++i) {
    const Target& t = book.targets[i];
    if (t.text_node && values[i] != t.value && t.text_node.root() == book.sheets[sheet].doc->root()) return true;
  }
  return false;
}

std::set<std::string> handled_parts(const Workbook& book) {
  // The parts this file writes itself, left out of the generic handling of the package's other
  // parts.
  std::set<std::string> handled{kWorkbookPart, kSharedStringsPart};
  for (const Sheet& sheet : book.sheets) handled.insert(sheet.path);
  for (const auto& part : book.side_parts) handled.insert(part->name);
  return handled;
}

}  // namespace

ExportedFile write_xlsx(const ExportSource& source) {
  Workbook book(source.original_bytes);
  read_workbook(book);
  const auto surfaces = surfaces_of(source.replacements);

  ExportedFile file;
  file.content_type = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  std::optional<std::vector<ByteSpan>> spans;
  // Positions given in the document text hold only if the map reproduces it exactly. Otherwise the
  // surfaces are searched in the map's own text, with a warning.
  if (book.map.text() == source.document_text) spans = byte_spans(source.document_text, source.replacements);
  if (!spans) {
    file.warning_codes.emplace_back(kWarnTextMapMismatch);
    spans = find_surfaces(book.map.text(), surfaces);
  }
  // Parallel to book.targets; edits change these copies, and a difference from the target's value
  // marks what to write.
  std::vector<std::string> values;
  for (const Target& t : book.targets) values.push_back(t.value);
  std::size_t unplaced = 0;
  apply_edits(values, book.map.edits_for(*spans, unplaced));
  if (unplaced > 0) file.warning_codes.emplace_back(kWarnReplacementUnplaced);

  std::set<std::string> taken;
  for (const Sheet& sheet : book.sheets) taken.insert(sheet.entry.attribute("name").value());
  std::set<std::size_t> changed_sheets;
  bool workbook_changed = false;
  for (std::size_t i = 0; i < book.targets.size(); ++i) {
    const Target& target = book.targets[i];
    if (values[i] == target.value) continue;
    if (target.text_node) {
      set_text_node(target.text_node, values[i]);
      if (target.sheet >= 0) changed_sheets.insert(static_cast<std::size_t>(target.sheet));
    } else if (target.cell) {
      write_inline_string(target.cell, values[i]);
      changed_sheets.insert(static_cast<std::size_t>(target.sheet));
    } else {
      pugi::xml_node entry = book.sheets[static_cast<std::size_t>(target.sheet)].entry;
      // The sheet's own old name is released first, so an edit that keeps a clean name leaves it
      // unchanged.
      taken.erase(entry.attribute("name").value());
      const std::string name = sheet_name_of(values[i], taken);
      taken.insert(name);
      entry.attribute("name") = name.c_str();
      workbook_changed = true;
    }
  }

  std::map<std::string, std::string> changed;
  for (std::size_t s = 0; s < book.sheets.size(); ++s) {
    Sheet& sheet = book.sheets[s];
    XmlText text;
    // Headers and footers were placed through their targets above and are
    // searched as well, like the rest of the sheet beside its cells.
    gather_text(*sheet.doc, text, is_cell_value);
    // Cell values are skipped because they were written through their targets. Everything else in
    // the sheet, formulas and headers included, is searched.
    std::size_t count = replace_surfaces(text, surfaces);
    count += replace_surfaces_in_attributes(*sheet.doc, surfaces, is_cell_value);
    if (count > 0 || changed_sheets.count(s) || sheet_header_changed(book, values, s)) {
      changed[sheet.path] = save_xml(*sheet.doc);
    }
  }
  {
    XmlText text;
    // The sheet list is skipped, its names having been written through their targets.
    gather_text(book.workbook, text, is_sheet_list);
    if (replace_surfaces(text, surfaces) + replace_surfaces_in_attributes(book.workbook, surfaces, is_sheet_list) > 0) {
      workbook_changed = true;
    }
  }
  if (workbook_changed) changed[kWorkbookPart] = save_xml(book.workbook);
  for (const auto& part : book.side_parts) {
    // Comments, text boxes and properties: placed through the mapped text
    // above, then searched like every part beside the cells; authors cleared.
    XmlText text;
    gather_text(part->doc, text, nullptr);
    replace_surfaces(text, surfaces);
    replace_surfaces_in_attributes(part->doc, surfaces, nullptr);
    clear_authors(part->doc);
    // Every side part is saved, even when nothing was replaced, because clear_authors may have
    // changed it.
    changed[part->name] = save_xml(part->doc);
  }
  if (!book.shared.empty()) {
    // A string no cell uses any more would still carry the original value.
    const auto used = shared_in_use(book);
    unsigned long long index = 0;
    bool emptied = false;
    for (pugi::xml_node item : children_local(book.shared_doc.document_element(), "si")) {
      // Items are emptied, not removed, so the indices other cells use stay valid. index follows
      // the item's position.
      if (!used.count(index++) && !extraction::string_item_text(item).empty()) {
        while (pugi::xml_node child = item.first_child()) item.remove_child(child);
        const std::string name = item.name();
        // Drops the trailing "si" of the item's name and adds "t", keeping any prefix.
        item.append_child((name.substr(0, name.size() - 2) + "t").c_str());  // keeps the prefix of "x:si"
        emptied = true;
      }
    }
    if (emptied) changed[kSharedStringsPart] = save_xml(book.shared_doc);
  }
  // Entries named after a value are renamed, with the references of the
  // package's lists and relationships.
  const EntryNames entries(book.package.names(), surfaces);
  replace_in_other_parts(book.package, handled_parts(book), surfaces, changed, nullptr, nullptr, &entries);
  // Surfaces written in names of embedded entries are reported as unresolved and raise a warning.
  file.unresolved_surfaces = entries.written_names(embedded_entries(book.package));
  if (!file.unresolved_surfaces.empty()) file.warning_codes.emplace_back(kWarnEmbeddedContent);
  std::set<std::string> dropped;
  // Thumbnails are dropped rather than rewritten.
  drop_thumbnails(book.package, changed, dropped);
  file.bytes = book.package.with_replaced(changed, dropped, entries.renamed());
  return file;
}

std::vector<PartText> xlsx_text_outside_body(std::string_view bytes) {
  Workbook book(bytes);
  read_workbook(book);
  std::vector<PartText> out;
  out.push_back({kWorkbookPart, readable_strings(book.workbook, is_sheet_list)});
  for (const Sheet& sheet : book.sheets) {
    out.push_back({sheet.path, readable_strings(*sheet.doc, is_cell_value_or_header)});
  }
  for (const auto& part : book.side_parts) out.push_back({part->name, attribute_strings(part->doc)});
  const auto used = shared_in_use(book);
  std::string unused;
  for (std::size_t i = 0; i < book.shared.size(); ++i) {
    // Only strings no cell refers to, one per line; used ones are read as cell values.
    if (!used.count(i)) unused += book.shared[i] + "\n";
  }
  out.push_back({kSharedStringsPart, unused});
  for (PartText& part : other_parts_text(book.package, handled_parts(book))) out.push_back(std::move(part));
  return out;
}

}  // namespace veskor::backend::exporting
