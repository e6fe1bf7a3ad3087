#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "zip_fixtures.hpp"

namespace veskor::backend::testing {

// A minimal word-processing document with one paragraph per entry of
// `paragraphs`, encrypted when a password is given.
inline std::string make_docx(const std::vector<std::string>& paragraphs,
                             const char* password = nullptr) {
  std::string body;
  for (const std::string& p : paragraphs) body += "<w:p><w:r><w:t>" + p + "</w:t></w:r></w:p>";
  return zip_of(
      {{"[Content_Types].xml", "<Types/>"},
       {"word/document.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>" +
            body + "</w:body></w:document>"}},
      password);
}

// A minimal e-mail message with a plain-text body.
inline std::string make_eml(const std::string& subject, const std::string& body) {
  return "From: Anna Becker <anna.becker@example.org>\r\n"
         "To: Jonas Weber <jonas.weber@example.org>\r\n"
         "Subject: " +
         subject +
         "\r\n"
         "MIME-Version: 1.0\r\n"
         "Content-Type: text/plain; charset=utf-8\r\n"
         "\r\n" +
         body + "\r\n";
}

// A PDF of the given objects (numbered from 1, the first the catalog) with a
// correct cross-reference table.
inline std::string pdf_of_objects(const std::vector<std::string>& objects, const std::string& version = "1.4") {
  std::string pdf = "%PDF-" + version + "\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const std::size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    pdf += entry;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

// A one-page PDF whose page draws the content `stream` with /F1 as a
// standard font, with a correct cross-reference table.
inline std::string pdf_with_content(const std::string& stream) {
  return pdf_of_objects({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
      " /Resources << /Font << /F1 5 0 R >> >> >>",
      "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  });
}

// A one-page PDF showing `line` (ASCII without parentheses or backslashes).
inline std::string make_pdf(const std::string& line) {
  return pdf_with_content("BT /F1 12 Tf 72 720 Td (" + line + ") Tj ET");
}

}  // namespace veskor::backend::testing
