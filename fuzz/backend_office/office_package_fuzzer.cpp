// Fuzzes the DOCX, ODT and XLSX readers, the export that writes such a
// package back and the check that reads every entry of what it wrote. The input's first byte picks the format and the part the
// rest becomes; the other parts are fixed, and the archive is built here so
// that its checksums never stop the fuzzer. Every text a reader answers must
// be well-formed UTF-8, and the export either writes a package or fails with
// its own error.

#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "export/export_quality.hpp"
#include "export/office_writer.hpp"
#include "export/sheet_writer.hpp"
#include "extraction/office_text.hpp"
#include "extraction/spreadsheet_text.hpp"
#include "util/utf16.hpp"
#include "util/utf8.hpp"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Spliced into the root of each WordprocessingML part below so its w: prefix is declared.
const char* const kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";

// The input never replaces entry 0, as the index chosen in LLVMFuzzerTestOneInput starts at 1; the
// other entries are the parts the input may stand in for.
Entries docx_parts() {
  return {{"[Content_Types].xml", "<Types/>"},
          {"word/document.xml", std::string("<w:document ") + kW +
                                    "><w:body><w:p><w:r><w:t>Hallo Welt</w:t></w:r></w:p></w:body></w:document>"},
          {"word/header1.xml", std::string("<w:hdr ") + kW + "><w:p><w:r><w:t>Kopf</w:t></w:r></w:p></w:hdr>"},
          {"word/comments.xml", std::string("<w:comments ") + kW + "/>"},
          {"docProps/core.xml", "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\"><dc:creator>Max</dc:creator></cp:coreProperties>"},
          {"word/styles.xml", std::string("<w:styles ") + kW + "/>"},
          // Definitions and properties no reader of the text sees.
          {"word/settings.xml", std::string("<w:settings ") + kW + "/>"},
          {"word/numbering.xml", std::string("<w:numbering ") + kW + "/>"},
          {"word/fontTable.xml", std::string("<w:fonts ") + kW + "/>"},
          {"docProps/custom.xml", "<Properties/>"},
          {"customXml/item1.xml", "<akte/>"}};
}

// When the text starts with "Hallo Welt" from content.xml, the four bytes replaced are "Hall",
// which both the manifest path and the entry's name contain.
Entries odt_parts() {
  const std::string ns = "xmlns:office=\"o\" xmlns:text=\"t\" xmlns:style=\"s\" xmlns:meta=\"m\" xmlns:dc=\"d\"";
  return {{"mimetype", "application/vnd.oasis.opendocument.text"},
          {"content.xml", "<office:document-content " + ns +
                              "><office:body><office:text><text:p>Hallo Welt</text:p></office:text></office:body>"
                              "</office:document-content>"},
          {"styles.xml", "<office:document-styles " + ns + "/>"},
          {"meta.xml", "<office:document-meta " + ns + "><office:meta><dc:title>Titel</dc:title></office:meta></office:document-meta>"},
          {"META-INF/manifest.xml", "<manifest:manifest xmlns:manifest=\"m\"><manifest:file-entry "
                                    "manifest:full-path=\"Anlagen/Hall_Notiz.txt\"/></manifest:manifest>"},
          {"Configurations2/accelerator/current.xml", ""},
          // An entry named with the text's first word, which the export replaces.
          {"Anlagen/Hall_Notiz.txt", "Notiz"}};
}

// Cell A1 points to shared string 0, "Hallo Welt"; cell B1 holds a number under style 1, whose
// numFmtId differs from style 0's.
Entries xlsx_parts() {
  const std::string main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  return {{"[Content_Types].xml", "<Types/>"},
          {"xl/workbook.xml", "<workbook " + main + " xmlns:r=\"r\"><sheets><sheet name=\"Eins\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
          {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
          {"xl/worksheets/sheet1.xml", "<worksheet " + main + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\" s=\"1\"><v>0</v></c>"
                                       "<c r=\"B1\" s=\"1\"><v>14699</v></c></row></sheetData></worksheet>"},
          {"xl/sharedStrings.xml", "<sst " + main + "><si><t>Hallo Welt</t></si></sst>"},
          {"xl/styles.xml", "<styleSheet " + main + "><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"15\"/></cellXfs></styleSheet>"},
          {"xl/comments1.xml", "<comments " + main + "><authors><author>Max</author></authors><commentList/></comments>"},
          {"xl/printerSettings/printerSettings1.bin", std::string("\0\1\2", 3)}};
}

// Builds the archive in a libzip memory buffer: zip_source_keep holds the buffer past zip_close,
// which writes the archive into it, and the bytes are then read back out. Each content is added
// with freep 0, so libzip never frees it and the entries must stay alive until zip_close; any
// libzip failure aborts, since the archive is the harness's own.
std::string zip_of(const Entries& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) std::abort();
  zip_source_keep(buffer);
  bool first = true;
  for (const auto& [name, content] : entries) {
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name.c_str(), data, ZIP_FL_OVERWRITE);
    if (index < 0) std::abort();
    // Only the first entry is stored uncompressed; for ODT that is mimetype, which the
    // OpenDocument format expects first and stored.
    if (first) zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    first = false;
  }
  if (zip_close(archive) != 0) std::abort();
  zip_stat_t stat;
  // After zip_close the buffer holds the finished archive, and its size sizes the string it is
  // read into.
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor::backend;
  if (size < 1) return 0;
  // The first byte picks both format and part: choice 7 gives format 7 % 3 = 1 (ODT) and entry 1 +
  // (7 / 3) % 6 = 3, meta.xml, which the rest of the input replaces.
  const unsigned choice = data[0];
  const std::string xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  const unsigned format = choice % 3;
  Entries entries = format == 0 ? docx_parts() : format == 1 ? odt_parts() : xlsx_parts();
  entries[1 + (choice / 3) % (entries.size() - 1)].second = xml;
  const std::string bytes = zip_of(entries);

  const extraction::ExtractionLimits limits;
  const auto read = format == 0   ? extraction::extract_docx(bytes, limits)
                    : format == 1 ? extraction::extract_odt(bytes, limits)
                                  : extraction::extract_xlsx(bytes, limits);
  // A reader refusing the built package ends the run; only text it answers is checked.
  if (!read.ok()) return 0;
  const std::string& text = read.document().text;
  if (!util::is_valid_utf8(text)) std::abort();

  // Replace the first few characters as a finding would, then write back.
  exporting::ExportSource source;
  source.original_bytes = bytes;
  source.filename = "fuzz";
  source.document_text = text;
  std::string anonymized;
  // end takes up to four bytes, then steps past UTF-8 continuation bytes so the cut never splits a
  // character; with text starting "Hallo" it stops at 4, giving "Hall".
  std::size_t end = 0;
  while (end < text.size() && end < 4) ++end;
  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
  // Empty text gets no replacement, and anonymized_text keeps ExportSource's default.
  if (end > 0) {
    const std::string surface = text.substr(0, end);
    // The place runs from 0 to the surface's length counted in UTF-16 units, not bytes.
    source.replacements.push_back({surface, "[X]", 0, util::utf16_length(surface)});
    anonymized = "[X]" + text.substr(end);
    source.anonymized_text = anonymized;
  }
  // ExportFailure is an accepted outcome; any other exception is not caught here.
  try {
    const exporting::ExportedFile file = format == 2 ? exporting::write_xlsx(source)
                                                     : exporting::write_office(source, format == 0
                                                                                           ? exporting::OfficeKind::Docx
                                                                                           : exporting::OfficeKind::Odt);
    // The written file is read with the same reader and limits as the source.
    const auto again = format == 0   ? extraction::extract_docx(file.bytes, limits)
                       : format == 1 ? extraction::extract_odt(file.bytes, limits)
                                     : extraction::extract_xlsx(file.bytes, limits);
    // Re-reading the written file may fail; only text it does answer must be valid UTF-8.
    if (again.ok() && !util::is_valid_utf8(again.document().text)) std::abort();
    // The check reads every entry of what was written; it answers, whatever the parts hold.
    const auto quality = exporting::check_export(
        source, format == 0 ? exporting::ExportFormat::Docx : format == 1 ? exporting::ExportFormat::Odt : exporting::ExportFormat::Xlsx,
        file);
    if (quality.status != exporting::kQualityVerified && quality.status != exporting::kQualityUnverified) std::abort();
  } catch (const exporting::ExportFailure&) {
  }
  return 0;
}
