/*
 * Turns an XLSX workbook into plain text. The relations map each sheet's id to its part path, and
 * sheets are read in workbook order, with cell values looked up through the shared strings and the
 * date styles, which are therefore read before any sheet. After the sheets come further sections:
 * headers and footers, then comments and drawings, then document properties. A damaged workbook,
 * relations, shared-strings or sheet part fails the whole extraction, while an unreadable styles,
 * side or property part is skipped.
 */
#include "extraction/spreadsheet_text.hpp"

#include <pugixml.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extraction/office_parts.hpp"
#include "extraction/office_protection.hpp"
#include "extraction/workbook_cells.hpp"
#include "extraction/zip_archive.hpp"

namespace veskor::backend::extraction {
namespace {

// parse_ws_pcdata keeps text nodes made only of whitespace, so a cell or run that holds just
// spaces is not lost.
bool parse_xml(const std::string& xml, pugi::xml_document& doc) {
  // Entities beyond the predefined five are never expanded; nothing is fetched.
  return static_cast<bool>(doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata));
}

struct SheetRef {
  std::string name;
  std::string path;
};

// A part beside the sheets; missing or damaged ones add nothing.
bool load_side_part(ZipArchive& archive, const std::string& name, pugi::xml_document& doc) {
  std::string xml;
  return archive.read(name, xml) == ZipRead::Ok && parse_xml(xml, doc);
}

// An entry with a node adds that node's text, and an entry without one stands for a line break,
// matching how side_text lays out its list.
std::string side_section(const std::vector<SideText>& entries) {
  std::string out;
  for (const SideText& entry : entries) {
    if (entry.node) out += entry.node.value();
    else out += '\n';
  }
  return out;
}

void append_section(std::string& text, const std::string& section) {
  // A section with nothing visible is dropped; any other section starts on a new line after the
  // text before it.
  if (!has_visible_text(section)) return;
  text += '\n';
  text += section;
}

}  // namespace

ExtractionResult extract_xlsx(std::string_view bytes, const ExtractionLimits& limits) {
  if (auto refused = encrypted_ooxml(bytes)) return std::move(*refused);
  ZipArchive::OpenStatus open_status;
  auto archive = ZipArchive::open(bytes, limits, open_status);
  if (!archive) return zip_open_failure(open_status);

  std::string xml;
  if (const ZipRead r = archive->read("xl/workbook.xml", xml); r != ZipRead::Ok) return zip_read_failure(r);
  pugi::xml_document workbook;
  if (!parse_xml(xml, workbook)) return ExtractionResult::fail(kExtractionFailed, "The workbook is not well-formed.");

  std::map<std::string, std::string> targets;
  if (const ZipRead r = archive->read("xl/_rels/workbook.xml.rels", xml); r != ZipRead::Ok) return zip_read_failure(r);
  pugi::xml_document rels;
  if (!parse_xml(xml, rels)) return ExtractionResult::fail(kExtractionFailed, "The workbook's relations are not well-formed.");
  for (pugi::xml_node rel : children_local(rels.document_element(), "Relationship")) {
    targets[attribute_local(rel, "Id").value()] = workbook_part_path(attribute_local(rel, "Target").value());
  }

  std::vector<SheetRef> sheets;
  const pugi::xml_node workbook_root = workbook.document_element();
  for (pugi::xml_node sheet : children_local(child_local(workbook_root, "sheets"), "sheet")) {
    // The sheet's id attribute is matched by local name against the relation ids; a sheet with no
    // matching relation fails the workbook.
    const auto target = targets.find(attribute_local(sheet, "id").value());
    if (target == targets.end()) return ExtractionResult::fail(kExtractionFailed, "A sheet of the workbook is missing.");
    sheets.push_back({attribute_local(sheet, "name").value(), target->second});
  }
  if (sheets.empty()) return ExtractionResult::fail(kExtractionFailed, "The workbook has no sheets.");

  std::vector<std::string> shared;
  if (archive->contains("xl/sharedStrings.xml")) {
    if (const ZipRead r = archive->read("xl/sharedStrings.xml", xml); r != ZipRead::Ok) return zip_read_failure(r);
    pugi::xml_document strings;
    if (!parse_xml(xml, strings)) return ExtractionResult::fail(kExtractionFailed, "The shared strings are not well-formed.");
    for (pugi::xml_node item : children_local(strings.document_element(), "si")) shared.push_back(string_item_text(item));
  }
  DateFormats dates;
  pugi::xml_document styles;
  // Without a readable styles part, dates stays default-constructed.
  if (load_side_part(*archive, "xl/styles.xml", styles)) {
    dates = DateFormats(styles.document_element(), uses_1904_dates(workbook_root));
  }

  ExtractedDocument document;
  document.extraction_method = "xlsx";
  std::size_t cells = 0;
  bool truncated = false;
  std::vector<SideText> headers;
  // Each sheet's document is kept alive until the end, because headers holds nodes from every
  // sheet read, and their text is only copied when the header section is built after all sheets.
  std::vector<std::unique_ptr<pugi::xml_document>> sheet_docs;
  for (const SheetRef& sheet : sheets) {
    if (truncated) break;
    if (const ZipRead r = archive->read(sheet.path, xml); r != ZipRead::Ok) return zip_read_failure(r);
    auto& sheet_doc = *sheet_docs.emplace_back(std::make_unique<pugi::xml_document>());
    if (!parse_xml(xml, sheet_doc)) return ExtractionResult::fail(kExtractionFailed, "A sheet is not well-formed.");
    // A sheet after the first starts with a line break. Since the previous row already ended with
    // one, this leaves a blank line between sheets.
    if (!document.text.empty()) document.text += '\n';
    document.text += one_line(sheet.name) + '\n';
    const pugi::xml_node sheet_root = sheet_doc.document_element();
    side_text(child_local(sheet_root, "headerFooter"), headers);
    for (pugi::xml_node row : children_local(child_local(sheet_root, "sheetData"), "row")) {
      std::vector<std::string> values;
      for (pugi::xml_node cell : children_local(row, "c")) {
        // The cell count runs across all sheets. When it passes the limit, the cells of this row
        // read so far are still written, and then both the row loop and the sheet loop stop.
        if (++cells > limits.max_spreadsheet_cells) { truncated = true; break; }
        std::optional<std::string> value = cell_text(cell, shared, dates);
        if (!value) return ExtractionResult::fail(kExtractionFailed, "A cell refers to a missing string.");
        const auto column = column_of(attribute_local(cell, "r").value());
        // A cell's place comes from its reference, or follows the last value when it has none.
        // Example: cells A1 "a" and C1 "c" give three values and the line "a\t\tc".
        const std::size_t at = column ? *column : values.size();
        if (at >= values.size()) values.resize(at + 1);
        values[at] = one_line(std::move(*value));
      }
      bool any = false;
      for (const auto& v : values) any = any || !v.empty();
      // A row whose values are all empty writes no line at all.
      if (any) {
        for (std::size_t i = 0; i < values.size(); ++i) {
          if (i) document.text += '\t';
          document.text += values[i];
        }
        document.text += '\n';
      }
      if (truncated) break;
      // The length is checked after each row, so the text may pass the limit by one row before the
      // refusal.
      if (document.text.size() > max_text_bytes(limits)) return text_too_long();
    }
  }
  append_section(document.text, side_section(headers));
  // Comments come first, then drawings, each group in numeric file order, and each part forms its
  // own section.
  for (const std::string& name : workbook_side_parts(archive->names())) {
    pugi::xml_document part;
    if (!load_side_part(*archive, name, part)) continue;
    std::vector<SideText> entries;
    side_text(part.document_element(), entries);
    append_section(document.text, side_section(entries));
    if (document.text.size() > max_text_bytes(limits)) return text_too_long();
  }
  std::string metadata;
  for (const char* name : {"docProps/core.xml", "docProps/app.xml"}) {
    pugi::xml_document part;
    if (!load_side_part(*archive, name, part)) continue;
    // Each property contributes its first child's value on its own line, and all properties
    // together form the last section.
    for (const pugi::xml_node& field : metadata_fields(part.document_element())) {
      metadata += field.first_child().value();
      metadata += '\n';
    }
  }
  append_section(document.text, metadata);
  document.text = valid_utf8(std::move(document.text));
  if (truncated) {
    document.warnings.push_back({"SPREADSHEET_TRUNCATED",
                                 "The spreadsheet has more cells than can be processed; the rest was left out.",
                                 {{"max_cells", std::to_string(limits.max_spreadsheet_cells)}}});
  }
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
