#include "export/exporter.hpp"

#include "export/mail_writer.hpp"
#include "export/office_writer.hpp"
#include "export/pdf/kept_pages.hpp"
#include "export/pdf/writer.hpp"
#include "export/rtf_writer.hpp"
#include "export/sheet_writer.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr const char* kOutlookMime = "application/vnd.ms-outlook";

ExportedFile text_file(const ExportSource& source, const char* content_type) {
  ExportedFile file;
  file.bytes = std::string(source.anonymized_text);
  file.content_type = content_type;
  return file;
}

// A PDF keeps its pages; where they cannot be kept, and for other sources,
// the text is set anew (on the source's page size and margins for a PDF).
ExportedFile write_pdf(const ExportSource& source) {
  const bool from_pdf = source.mime_type.rfind("application/pdf", 0) == 0;
  if (from_pdf) {
    if (auto kept = pdf_with_kept_pages(source)) return std::move(*kept);
  }
  ExportedFile file;
  file.bytes = pdf_from_text(source.anonymized_text,
                             from_pdf ? page_geometry_of_pdf(source.original_bytes) : PageGeometry{});
  file.content_type = "application/pdf";
  file.layout_adjusted = true;
  if (from_pdf && !source.original_bytes.empty()) file.unresolved_surfaces.push_back(kPdfPagesSetAnew);
  return file;
}

}  // namespace

ExportedFile export_document(const ExportSource& source, ExportFormat format) {
  switch (format) {
    case ExportFormat::Txt: return text_file(source, "text/plain; charset=utf-8");
    // The text of a CSV file is the file itself.
    case ExportFormat::Csv: return text_file(source, "text/csv; charset=utf-8");
    case ExportFormat::Docx: return write_office(source, OfficeKind::Docx);
    case ExportFormat::Odt: return write_office(source, OfficeKind::Odt);
    case ExportFormat::Xlsx: return write_xlsx(source);
    case ExportFormat::Rtf: return write_rtf(source);
    case ExportFormat::Eml:
      return source.mime_type.rfind(kOutlookMime, 0) == 0 ? write_eml_from_msg(source) : write_eml(source);
    case ExportFormat::Pdf: return write_pdf(source);
  }
  throw ExportFailure(kExportFailed, "Unknown export format.");
}

}  // namespace veskor::backend::exporting
