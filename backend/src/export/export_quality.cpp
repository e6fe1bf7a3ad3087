/*
 * Builds the verdict on an exported file by reading it back and searching it for original values.
 * check_export starts from the writer's own warnings and surfaces, then reads the body back
 * through extraction. It then reads the parts extraction skips and the raw parts, naming each part
 * where a value from the matching value set turns up or that cannot be read. add_once keeps
 * warning codes and part names unique, and the status is verified only when no part was named.
 */
#include "export/export_quality.hpp"

#include <algorithm>

#include "export/link_targets.hpp"
#include "export/mail_writer.hpp"
#include "export/office_writer.hpp"
#include "export/font_names.hpp"
#include "export/original_values.hpp"
#include "export/pdf/pages_with_values.hpp"
#include "export/raw_parts.hpp"
#include "export/rtf_writer.hpp"
#include "export/sheet_writer.hpp"
#include "export/text_similarity.hpp"
#include "extraction/extract.hpp"
#include "extraction/pdf_text.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr const char* kBodyPart = "document text";
// A PDF's text is named by its pages.
constexpr const char* kPdfTextUnreadable = "pages: text not readable";
constexpr const char* kPdfTextDiffers = "pages: text differs from the anonymized text";
constexpr const char* kPdfTextAcrossPages = "pages: text not removed across a page break";

// The pages of a PDF whose text still holds a value, named with what remains.
std::vector<std::string> pdf_pages_holding(std::string_view pdf, const OriginalValues& values) {
  std::vector<std::string> out;
  // Page indexes start at zero, so index 0 is named "page 1".
  for (std::size_t i : pdf_pages_with_values(pdf, values)) {
    out.push_back("page " + std::to_string(i + 1) + ": text not removed");
  }
  // This runs only when the whole text held a value; if no single page does, the value is taken to
  // span a page break.
  if (out.empty()) out.emplace_back(kPdfTextAcrossPages);
  return out;
}

// The exported file read back as the extraction reads it; a PDF's pages as
// the export read them where the file is still the one it read.
extraction::ExtractionResult read_back(const ExportedFile& file, const std::string& name, std::string_view type) {
  // The export's own page texts are reused only while they exist and their digest still matches
  // the bytes; otherwise the file is extracted anew.
  if (file.pages_read && !file.pages_read->texts.empty() && type == "application/pdf" &&
      file.pages_read->digest == pdf_pages_digest(file.bytes)) {
    return extraction::extract_pdf_read(file.bytes, file.pages_read->texts);
  }
  return extraction::extract(file.bytes, name, type);
}

void add_once(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// The MIME type the exported file is read back as.
std::string_view read_back_type(ExportFormat format) {
  switch (format) {
    case ExportFormat::Txt: return "text/plain";
    case ExportFormat::Csv: return "text/csv";
    case ExportFormat::Docx: return "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
    case ExportFormat::Odt: return "application/vnd.oasis.opendocument.text";
    case ExportFormat::Xlsx: return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    case ExportFormat::Rtf: return "application/rtf";
    case ExportFormat::Eml: return "message/rfc822";
    case ExportFormat::Pdf: return "application/pdf";
  }
  return "text/plain";
}

// Txt, Csv and Pdf have no such parts and give an empty list.
std::vector<PartText> outside_body(ExportFormat format, std::string_view bytes) {
  switch (format) {
    case ExportFormat::Docx: return office_text_outside_body(bytes, OfficeKind::Docx);
    case ExportFormat::Odt: return office_text_outside_body(bytes, OfficeKind::Odt);
    case ExportFormat::Xlsx: return xlsx_text_outside_body(bytes);
    case ExportFormat::Rtf: return rtf_text_outside_body(bytes);
    case ExportFormat::Eml: return eml_text_outside_body(bytes);
    default: return {};
  }
}

}  // namespace

ExportQuality check_export(const ExportSource& source, ExportFormat format, const ExportedFile& file) {
  ExportQuality quality;
  quality.warning_codes = file.warning_codes;
  quality.unresolved_surfaces = file.unresolved_surfaces;

  // Both the replaced originals and the confirmed findings are searched, so a value may appear
  // twice in the list.
  std::vector<std::string> originals;
  for (const Replacement& r : source.replacements) originals.push_back(r.original);
  originals.insert(originals.end(), source.confirmed_originals.begin(), source.confirmed_originals.end());
  const OriginalValues values(originals);
  // Link targets and font names get their own value sets; flag_if_found prefers font names, then
  // link targets, then the plain values.
  const OriginalValues link_values(link_target_values(source));
  const OriginalValues font_values(font_name_values(source));
  auto flag_if_found = [&](const std::string& part, std::string_view text, bool link_targets = false,
                           bool font_names = false) {
    if ((font_names ? font_values : link_targets ? link_values : values).found_in(text)) {
      add_once(quality.warning_codes, kWarnSurfaceRemains);
      add_once(quality.unresolved_surfaces, part);
    }
  };
  auto flag_unreadable = [&](const std::string& part) {
    add_once(quality.warning_codes, kWarnReextractionFailed);
    add_once(quality.unresolved_surfaces, part);
  };

  const bool pdf = format == ExportFormat::Pdf;
  // Gives the read-back a name with the format's extension, such as "export.docx", passed with the
  // read-back type.
  const std::string name = "export." + std::string(format_word(format));
  const auto read = read_back(file, name, read_back_type(format));
  if (!read.ok()) {
    // An unreadable body skips the body search, but the part checks below still run.
    flag_unreadable(pdf ? kPdfTextUnreadable : kBodyPart);
  } else {
    // A PDF is set anew: what reads back must be the anonymized text, not
    // boxes where a font lacked the script.
    if (pdf && text_similarity(read.document().text, source.anonymized_text) < kPdfMinSimilarity) {
      add_once(quality.warning_codes, kWarnTextDiffers);
      add_once(quality.unresolved_surfaces, kPdfTextDiffers);
    }
    if (!pdf) {
      // Other formats name the body by its generic part name.
      flag_if_found(kBodyPart, read.document().text);
    } else if (values.found_in(read.document().text) ||
               values.found_in(extraction::lines_joined_at_hyphens(read.document().text))) {
      // The PDF text is also searched with lines joined at hyphens, so a value broken across a
      // hyphenated line end is still found; the pages holding it are then named.
      add_once(quality.warning_codes, kWarnSurfaceRemains);
      for (const std::string& page : pdf_pages_holding(file.bytes, values)) add_once(quality.unresolved_surfaces, page);
    }
  }

  std::vector<PartText> parts;
  // A reader throwing ExportFailure marks all outside parts unreadable at once and leaves the list
  // empty.
  try {
    parts = outside_body(format, file.bytes);
  } catch (const ExportFailure&) {
    flag_unreadable("document parts");
  }
  // These parts are never searched with the font-name values.
  for (const PartText& part : parts) flag_if_found(part.part, part.text, part.link_targets);

  const RawParts raw = raw_text_parts(format, file.bytes);
  for (const std::string& part : raw.unreadable) flag_unreadable(part);
  // Every picture and embedded file is named whether or not it holds a value, since its contents
  // are not searched.
  for (const auto* named : {&raw.pictures, &raw.embedded}) {
    for (const std::string& part : *named) {
      add_once(quality.warning_codes, kWarnEmbeddedContent);
      add_once(quality.unresolved_surfaces, part);
    }
  }
  for (const PartText& part : raw.parts) flag_if_found(part.part, part.text, part.link_targets, part.font_names);

  // The status rests only on unresolved_surfaces, which start from the writer's own list.
  quality.status = quality.unresolved_surfaces.empty() ? kQualityVerified : kQualityUnverified;
  return quality;
}

}  // namespace veskor::backend::exporting
