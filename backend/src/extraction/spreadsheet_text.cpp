#include "extraction/spreadsheet_text.hpp"

#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "extraction/workbook_cells.hpp"
#include "extraction/zip_archive.hpp"

namespace veskor::backend::extraction {
namespace {

bool parse_xml(const std::string& xml, pugi::xml_document& doc) {
  // Entities beyond the predefined five are never expanded; nothing is fetched.
  return static_cast<bool>(doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata));
}

struct SheetRef {
  std::string name;
  std::string path;
};

}  // namespace

ExtractionResult extract_xlsx(std::string_view bytes, const ExtractionLimits& limits) {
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
  for (pugi::xml_node rel : rels.child("Relationships").children("Relationship")) {
    targets[rel.attribute("Id").value()] = workbook_part_path(rel.attribute("Target").value());
  }

  std::vector<SheetRef> sheets;
  for (pugi::xml_node sheet : workbook.child("workbook").child("sheets").children("sheet")) {
    const auto target = targets.find(sheet.attribute("r:id").value());
    if (target == targets.end()) return ExtractionResult::fail(kExtractionFailed, "A sheet of the workbook is missing.");
    sheets.push_back({sheet.attribute("name").value(), target->second});
  }
  if (sheets.empty()) return ExtractionResult::fail(kExtractionFailed, "The workbook has no sheets.");

  std::vector<std::string> shared;
  if (archive->contains("xl/sharedStrings.xml")) {
    if (const ZipRead r = archive->read("xl/sharedStrings.xml", xml); r != ZipRead::Ok) return zip_read_failure(r);
    pugi::xml_document strings;
    if (!parse_xml(xml, strings)) return ExtractionResult::fail(kExtractionFailed, "The shared strings are not well-formed.");
    for (pugi::xml_node item : strings.child("sst").children("si")) shared.push_back(string_item_text(item));
  }

  ExtractedDocument document;
  document.extraction_method = "xlsx";
  std::size_t cells = 0;
  bool truncated = false;
  for (const SheetRef& sheet : sheets) {
    if (truncated) break;
    if (const ZipRead r = archive->read(sheet.path, xml); r != ZipRead::Ok) return zip_read_failure(r);
    pugi::xml_document sheet_doc;
    if (!parse_xml(xml, sheet_doc)) return ExtractionResult::fail(kExtractionFailed, "A sheet is not well-formed.");
    if (!document.text.empty()) document.text += '\n';
    document.text += one_line(sheet.name) + '\n';
    for (pugi::xml_node row : sheet_doc.child("worksheet").child("sheetData").children("row")) {
      std::vector<std::string> values;
      for (pugi::xml_node cell : row.children("c")) {
        if (++cells > limits.max_spreadsheet_cells) { truncated = true; break; }
        std::optional<std::string> value = cell_text(cell, shared);
        if (!value) return ExtractionResult::fail(kExtractionFailed, "A cell refers to a missing string.");
        const auto column = column_of(cell.attribute("r").value());
        const std::size_t at = column ? *column : values.size();
        if (at >= values.size()) values.resize(at + 1);
        values[at] = one_line(std::move(*value));
      }
      bool any = false;
      for (const auto& v : values) any = any || !v.empty();
      if (any) {
        for (std::size_t i = 0; i < values.size(); ++i) {
          if (i) document.text += '\t';
          document.text += values[i];
        }
        document.text += '\n';
      }
      if (truncated) break;
      if (document.text.size() > max_text_bytes(limits)) return text_too_long();
    }
  }
  if (truncated) {
    document.warnings.push_back({"SPREADSHEET_TRUNCATED",
                                 "The spreadsheet has more cells than can be processed; the rest was left out.",
                                 {{"max_cells", std::to_string(limits.max_spreadsheet_cells)}}});
  }
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
