// Rows of the leak table whose values sit where only the office and e-mail
// readers and writers can reach: parts outside the body written in another
// case than the body's, document properties, HTML link targets, delivery
// reports and attached original headers. The export check already answers
// "unverified" for them; they pass once those readers and writers anonymize
// these parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/export_leak_rows.hpp"

namespace veskor::backend::api {
namespace {

using namespace leaks;

// Values in parts outside the body text of office documents: headers,
// footers, notes, comments and properties. These rows need the office
// readers to show those parts and the office writers to anonymize them.
TEST_F(ExportLeaks, NeedsOfficeReadersAndWriters_OtherCaseInPartsAndMetadataLeaveNothingBehind) {
  auto hdr = [](const char* root, const std::string& text) {
    return "<?xml version=\"1.0\"?><w:" + std::string(root) + " " + kW + "><w:p><w:r><w:t>" + text +
           "</w:t></w:r></w:p></w:" + root + ">";
  };
  const std::string body = para("Herr Max Mustermann ruft an.");
  const std::vector<Row> rows = {
      {"docx: header in other case", "brief.docx", kDocxMime,
       docx(body, {{"word/header1.xml", hdr("hdr", "MAX MUSTERMANN, Akte")}}), "docx", kName},
      {"docx: metadata", "brief.docx", kDocxMime,
       docx(body, {{"docProps/core.xml",
                    "<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"urn:cp\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                    "<dc:creator>Max Mustermann</dc:creator><cp:lastModifiedBy>max mustermann</cp:lastModifiedBy>"
                    "<dc:title>Akte Max Mustermann</dc:title></cp:coreProperties>"}}),
       "docx", kName},
      {"odt: header and metadata", "brief.odt", kOdtMime,
       odt("<text:p>Herr Max Mustermann ruft an.</text:p>",
           {{"styles.xml", "<?xml version=\"1.0\"?><office:document-styles " + std::string(kOdtNs) +
                               "><style:master-page><style:header><text:p>Max Mustermann</text:p></style:header>"
                               "</style:master-page></office:document-styles>"},
            {"meta.xml", "<?xml version=\"1.0\"?><office:document-meta " + std::string(kOdtNs) +
                             "><office:meta><meta:initial-creator>Max Mustermann</meta:initial-creator>"
                             "<dc:creator>MAX MUSTERMANN</dc:creator></office:meta></office:document-meta>"}}),
       "odt", kName},
      {"xlsx: comment and metadata", "kunden.xlsx", kXlsxMime,
       xlsx({"Max Mustermann"},
            {{"xl/comments1.xml", "<?xml version=\"1.0\"?><comments " + std::string(kSheetNs) +
                                      "><authors><author>Max Mustermann</author></authors><commentList>"
                                      "<comment ref=\"A1\" authorId=\"0\"><text><r><t>max mustermann anrufen</t></r>"
                                      "</text></comment></commentList></comments>"},
             {"docProps/core.xml",
              "<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"urn:cp\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
              "<dc:creator>Max Mustermann</dc:creator></cp:coreProperties>"}}),
       "xlsx", kName},

  };
  for (const Row& row : rows) check(row);
}

// Values in e-mail parts that are neither the body nor the address and
// subject lines: transport headers, HTML link targets, delivery reports and
// attached original headers. These rows need the e-mail readers and writers.
TEST_F(ExportLeaks, NeedsEmailReadersAndWriters_LinkTargetsAndDeliveryReportsLeaveNothingBehind) {
  const std::string plain = "Content-Type: text/plain; charset=utf-8\r\n\r\nHerr Max Mustermann ruft an.\r\n";
  const std::vector<Row> rows = {
      {"eml: HTML link target", "mail.eml", "message/rfc822",
       eml("Subject: Akte\r\n",
           "Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
           "Herr Max Mustermann ruft an.\r\n--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
           "<p>Herr <a href=\"https://example.com/?n=Max%20Mustermann\" title=\"Max Mustermann\">Max Mustermann</a> "
           "ruft an.</p>\r\n--b--\r\n"),
       "eml", kName},
      {"eml: delivery report with the original headers", "bounce.eml", "message/rfc822",
       eml("Subject: Undelivered Mail\r\n",
           "Content-Type: multipart/report; report-type=delivery-status; boundary=r\r\n\r\n"
           "--r\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHerr Max Mustermann ruft an.\r\n"
           "--r\r\nContent-Type: message/delivery-status\r\n\r\nReporting-MTA: dns; mx.example\r\n\r\n"
           "Final-Recipient: rfc822; max@example.com\r\nX-Display-Name: Max Mustermann\r\nAction: failed\r\n"
           "--r\r\nContent-Type: text/rfc822-headers\r\n\r\nFrom: Max Mustermann <max@example.com>\r\n"
           "Subject: Max Mustermann\r\n--r--\r\n"),
       "eml", kName},

  };
  for (const Row& row : rows) check(row);
}

}  // namespace
}  // namespace veskor::backend::api
