#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

using testing::anonymized;
using testing::replacement_of;

const std::string kMessage =
    "From: Max Mustermann <max@example.com>\r\n"
    "To: Erika Musterfrau <erika@example.org>\r\n"
    "Subject: Termin mit Max Mustermann\r\n"
    "Date: Mon, 14 Dec 2026 10:00:00 +0100\r\n"
    "Reply-To: max@example.com\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: multipart/alternative; boundary=\"b2\"\r\n"
    "\r\n"
    "--b2\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "Hallo Erika,\r\n"
    "Max Mustermann ruft morgen an: 030 1234567.\r\n"
    "Gr=C3=BC=C3=9Fe\r\n"
    "--b2\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<p>Hallo Erika,<br>Max Mustermann ruft morgen an: 030 1234567.</p>\r\n"
    "--b2--\r\n"
    "--b1\r\n"
    "Content-Type: application/pdf; name=\"Lebenslauf Max Mustermann.pdf\"\r\n"
    "Content-Disposition: attachment; filename=\"Lebenslauf Max Mustermann.pdf\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "JVBERi0xLjQK\r\n"
    "--b1--\r\n";

std::string text_of(const std::string& bytes) {
  const auto read = extraction::extract(bytes, "m.eml", "");
  EXPECT_TRUE(read.ok());
  return read.ok() ? read.document().text : std::string();
}

struct Mail {
  std::string text;
  std::vector<Replacement> replacements;
  std::string anonymized_text;
  ExportSource source() const { return {kMessage, "m.eml", "message/rfc822", text, anonymized_text, replacements}; }
};

Mail mail() {
  Mail m;
  m.text = text_of(kMessage);
  m.replacements = {replacement_of(m.text, "Max Mustermann", "[PERSON_1]", 0),
                    replacement_of(m.text, "max@example.com", "[EMAIL_1]"),
                    replacement_of(m.text, "Erika Musterfrau", "[PERSON_2]"),
                    replacement_of(m.text, "erika@example.org", "[EMAIL_2]"),
                    replacement_of(m.text, "Max Mustermann", "[PERSON_1]", 1),
                    replacement_of(m.text, "Max Mustermann", "[PERSON_1]", 2),
                    replacement_of(m.text, "030 1234567", "[PHONE_1]")};
  m.anonymized_text = anonymized(m.text, m.replacements);
  return m;
}

TEST(MailExport, HeadersBodyAndAlternativeAreAnonymizedAndAttachmentsReplaced) {
  const Mail m = mail();
  ASSERT_NE(m.text.find("Subject: Termin mit Max Mustermann\n"), std::string::npos);
  const ExportedFile file = export_document(m.source(), ExportFormat::Eml);
  EXPECT_EQ(file.attachments_replaced, 1);
  EXPECT_TRUE(file.warning_codes.empty());
  for (const char* left : {"Mustermann", "max@example.com", "erika@example.org", "1234567", "JVBERi0xLjQK"}) {
    EXPECT_EQ(file.bytes.find(left), std::string::npos) << left << "\n" << file.bytes;
  }
  const std::string reread = text_of(file.bytes);
  for (const char* kept : {"Subject: Termin mit [PERSON_1]\n", "Hallo Erika,\n[PERSON_1] ruft morgen an: [PHONE_1].\nGr\u00fc\u00dfe"}) {
    EXPECT_NE(reread.find(kept), std::string::npos) << kept << "\n" << reread;
  }
  // Address headers keep their placeholders as written (no parser reads
  // "[EMAIL_1]" as an address, so they are not rebuilt through one).
  for (const char* header : {"From: [PERSON_1] <[EMAIL_1]>\n", "To: [PERSON_2] <[EMAIL_2]>\n", "Reply-To: [EMAIL_1]\n"}) {
    EXPECT_NE(file.bytes.find(header), std::string::npos) << header;
  }
  EXPECT_NE(file.bytes.find("removed-attachment-1.txt"), std::string::npos);
  EXPECT_EQ(check_export(m.source(), ExportFormat::Eml, file).status, kQualityVerified);
}

TEST(MailExport, TheOriginalMessageIsReportedPartByPart) {
  const Mail m = mail();
  ExportedFile unchanged;
  unchanged.bytes = kMessage;
  const ExportQuality quality = check_export(m.source(), ExportFormat::Eml, unchanged);
  EXPECT_EQ(quality.status, kQualityUnverified);
  EXPECT_EQ(quality.unresolved_surfaces,
            (std::vector<std::string>{"document text", "headers", "message parts", "message headers",
                                      "message part 1.1.1 (text/plain)", "message part 1.1.2 (text/html)",
                                      "message part 1.2 (application/pdf) headers"}));
}

TEST(MailExport, OutlookMessagesBecomeAMessageMadeFromTheAnonymizedText) {
  ExportSource source;
  source.mime_type = "application/vnd.ms-outlook";
  source.original_bytes = "not an OLE file";  // no attachments can be found in it
  source.anonymized_text = "From: [PERSON_1]\nSubject: Akte [PERSON_2]\n\nHallo,\nbitte anrufen.\n";
  const ExportedFile file = export_document(source, ExportFormat::Eml);
  EXPECT_EQ(file.attachments_replaced, 0);
  const std::string reread = text_of(file.bytes);
  EXPECT_NE(reread.find("Subject: Akte [PERSON_2]\n"), std::string::npos) << reread;
  EXPECT_NE(reread.find("\nHallo,\nbitte anrufen.\n"), std::string::npos) << reread;
}

}  // namespace
}  // namespace veskor::backend::exporting
