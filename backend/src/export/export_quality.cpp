#include "export/export_quality.hpp"

#include <algorithm>
#include <functional>

#include "export/mail_writer.hpp"
#include "export/office_writer.hpp"
#include "export/rtf_writer.hpp"
#include "export/sheet_writer.hpp"
#include "export/surface_search.hpp"
#include "export/text_similarity.hpp"
#include "extraction/extract.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr const char* kBodyPart = "document text";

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

  std::vector<std::string> surfaces;
  for (const Replacement& r : source.replacements) {
    std::string s = searchable(r.original);
    if (!s.empty() && s != " ") add_once(surfaces, s);
  }
  const std::string allowed_in = searchable(source.anonymized_text);

  const std::string name = "export." + std::string(format_word(format));
  const auto read = extraction::extract(file.bytes, name, read_back_type(format));
  if (!read.ok()) {
    add_once(quality.warning_codes, kWarnReextractionFailed);
    add_once(quality.unresolved_surfaces, kBodyPart);
  } else {
    // A PDF is set anew: what reads back must be the anonymized text, not
    // boxes where a font lacked the script.
    if (format == ExportFormat::Pdf &&
        text_similarity(read.document().text, source.anonymized_text) < kPdfMinSimilarity) {
      add_once(quality.warning_codes, kWarnTextDiffers);
      add_once(quality.unresolved_surfaces, kBodyPart);
    }
    const std::string body = searchable(read.document().text);
    for (const std::string& s : surfaces) {
      if (count_whole_words(body, s) > count_whole_words(allowed_in, s)) {
        add_once(quality.warning_codes, kWarnSurfaceRemains);
        add_once(quality.unresolved_surfaces, kBodyPart);
        break;
      }
    }
  }

  std::vector<PartText> parts;
  try {
    parts = outside_body(format, file.bytes);
  } catch (const ExportFailure&) {
    add_once(quality.warning_codes, kWarnReextractionFailed);
    add_once(quality.unresolved_surfaces, "document parts");
  }
  for (const PartText& part : parts) {
    const std::string text = searchable(part.text);
    const bool left = std::any_of(surfaces.begin(), surfaces.end(),
                                  [&](const std::string& s) { return count_whole_words(text, s) > 0; });
    if (left) {
      add_once(quality.warning_codes, kWarnSurfaceRemains);
      add_once(quality.unresolved_surfaces, part.part);
    }
  }
  quality.status = quality.unresolved_surfaces.empty() ? kQualityVerified : kQualityUnverified;
  return quality;
}

}  // namespace veskor::backend::exporting
