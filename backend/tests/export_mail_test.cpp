/*
 * Tests the EML export of mail. A MIME message is extracted into text, replacements are built
 * against that text, and export_document writes an anonymized message that check_export then
 * judges. Each test searches the raw exported bytes for originals that must be gone, and extracts
 * the export again to find the placeholders that must survive. The original message, given to
 * check_export as if it were an export, must come out unverified with the surfaces that still hold
 * originals listed. Further cases cover a bounce report with transport headers, and an Outlook
 * source whose bytes cannot be parsed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "support/export_fixtures.hpp"

namespace veskor::backend::exporting {
namespace {

using testing::anonymized;
using testing::replacement_of;

// Nested multipart: a mixed part holding an alternative (quoted-printable plain text and HTML) and
// a base64 PDF attachment whose name repeats the person, so the name sits in headers, body, HTML
// and attachment metadata.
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

// Passes an empty MIME type, so extract works from the bytes and the "m.eml" name alone; a failed
// read fails the test but still returns an empty string so the caller's checks run on. Rereading
// exports through the same call means originals and exports are compared as the same extractor
// sees them.
std::string text_of(const std::string& bytes) {
  const auto read = extraction::extract(bytes, "m.eml", "");
  EXPECT_TRUE(read.ok());
  return read.ok() ? read.document().text : std::string();
}

// Holds the extracted text, the replacements made against it and their result; source() sends all
// three with kMessage as message/rfc822.
struct Mail {
  std::string text;
  std::vector<Replacement> replacements;
  std::string anonymized_text;
  ExportSource source() const { return {kMessage, "m.eml", "message/rfc822", text, anonymized_text, replacements}; }
};

Mail mail() {
  Mail m;
  m.text = text_of(kMessage);
  // The last argument picks which occurrence of the surface is meant, so "Max Mustermann" is
  // listed for occurrences 0, 1 and 2; the other surfaces rely on the default of replacement_of.
  m.replacements = {replacement_of(m.text, "Max Mustermann", "[PERSON_1]", 0),
                    replacement_of(m.text, "max@example.com", "[EMAIL_1]"),
                    replacement_of(m.text, "Erika Musterfrau", "[PERSON_2]"),
                    replacement_of(m.text, "erika@example.org", "[EMAIL_2]"),
                    replacement_of(m.text, "Max Mustermann", "[PERSON_1]", 1),
                    replacement_of(m.text, "Max Mustermann", "[PERSON_1]", 2),
                    replacement_of(m.text, "030 1234567", "[PHONE_1]")};
  // The expected anonymized text, which the export is built from and checked against.
  m.anonymized_text = anonymized(m.text, m.replacements);
  return m;
}

TEST(MailExport, HeadersBodyAndAlternativeAreAnonymizedAndAttachmentsReplaced) {
  const Mail m = mail();
  // Guards the premise that headers reach the extracted text with LF line ends; otherwise the
  // Subject expectations below would test nothing.
  ASSERT_NE(m.text.find("Subject: Termin mit Max Mustermann\n"), std::string::npos);
  const ExportedFile file = export_document(m.source(), ExportFormat::Eml);
  EXPECT_EQ(file.attachments_replaced, 1);
  EXPECT_TRUE(file.warning_codes.empty());
  // Searching the raw bytes rather than the reread text catches originals kept in encoded form, in
  // address headers or in the base64 payload.
  for (const char* left : {"Mustermann", "max@example.com", "erika@example.org", "1234567", "JVBERi0xLjQK"}) {
    EXPECT_EQ(file.bytes.find(left), std::string::npos) << left << "\n" << file.bytes;
  }
  const std::string reread = text_of(file.bytes);
  // "Grüße" proves the quoted-printable body is decoded and written back so the umlauts read
  // correctly again.
  for (const char* kept : {"Subject: Termin mit [PERSON_1]\n", "Hallo Erika,\n[PERSON_1] ruft morgen an: [PHONE_1].\nGr\u00fc\u00dfe"}) {
    EXPECT_NE(reread.find(kept), std::string::npos) << kept << "\n" << reread;
  }
  // Address headers keep their placeholders as written (no parser reads
  // "[EMAIL_1]" as an address, so they are not rebuilt through one).
  for (const char* header : {"From: [PERSON_1] <[EMAIL_1]>\n", "To: [PERSON_2] <[EMAIL_2]>\n", "Reply-To: [EMAIL_1]\n"}) {
    EXPECT_NE(file.bytes.find(header), std::string::npos) << header;
  }
  // The PDF is replaced by a text attachment of this name, and the name it carried is dropped with
  // it.
  EXPECT_NE(file.bytes.find("removed-attachment-1.txt"), std::string::npos);
  // The export's own output must pass the quality check.
  EXPECT_EQ(check_export(m.source(), ExportFormat::Eml, file).status, kQualityVerified);
}

TEST(MailExport, TheOriginalMessageIsReportedPartByPart) {
  const Mail m = mail();
  ExportedFile unchanged;
  unchanged.bytes = kMessage;
  // Given the untouched message, check_export lists each surface that still holds originals,
  // naming parts by their dotted path and type; the comparison needs this exact order.
  const ExportQuality quality = check_export(m.source(), ExportFormat::Eml, unchanged);
  EXPECT_EQ(quality.status, kQualityUnverified);
  EXPECT_EQ(quality.unresolved_surfaces,
            (std::vector<std::string>{"document text", "headers", "message parts", "message headers",
                                      "message part 1.1.1 (text/plain)", "message part 1.1.2 (text/html)",
                                      "message part 1.2 (application/pdf) headers"}));
}

// A bounce report: transport headers, a delivery-status part and the
// returned headers of the original, and an HTML alternative whose link
// points at the recipient.
const std::string kBounce =
    "Return-Path: <>\r\n"
    "Received: from mx.example.net by mail.example.org for <max.mustermann@example.org>; Mon, 14 Dec 2026\r\n"
    "Authentication-Results: mx.example.net; spf=pass smtp.mailfrom=max.mustermann@example.org\r\n"
    "Message-ID: <max.mustermann.4711@example.org>\r\n"
    "X-Mailer: Mustermann Mail 1.0\r\n"
    "From: Mail Delivery System <mailer-daemon@example.net>\r\n"
    "To: Max Mustermann <max.mustermann@example.org>\r\n"
    "Subject: Undelivered Mail Returned to Sender\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/report; report-type=delivery-status; boundary=\"r\"\r\n"
    "\r\n"
    "--r\r\n"
    "Content-Type: multipart/alternative; boundary=\"a\"\r\n"
    "\r\n"
    "--a\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "\r\n"
    "Your message to Erika Musterfrau could not be delivered.\r\n"
    "--a\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<p>Your message to <a href=\"mailto:erika.musterfrau@example.com\">Erika Musterfrau</a> could not be delivered.</p>\r\n"
    "--a--\r\n"
    "--r\r\n"
    "Content-Type: message/delivery-status\r\n"
    "\r\n"
    "Reporting-MTA: dns; mx.example.net\r\n"
    "\r\n"
    "Final-Recipient: rfc822; erika.musterfrau@example.com\r\n"
    "Action: failed\r\n"
    "--r\r\n"
    "Content-Type: text/rfc822-headers\r\n"
    "\r\n"
    "From: Max Mustermann <max.mustermann@example.org>\r\n"
    "To: Erika Musterfrau <erika.musterfrau@example.com>\r\n"
    "Message-ID: <max.mustermann.4711@example.org>\r\n"
    "--r--\r\n";

TEST(MailExport, BounceReportPartsAreAnonymizedAndTransportHeadersDropped) {
  const std::string text = text_of(kBounce);
  std::vector<Replacement> replacements;
  // Every occurrence, in text order, as a confirmed finding propagates.
  struct Finding {
    std::string surface;
    std::string placeholder;
  };
  std::vector<std::pair<std::size_t, Finding>> found;
  for (const Finding& f : {Finding{"Max Mustermann", "[PERSON_1]"}, Finding{"max.mustermann@example.org", "[EMAIL_1]"},
                           Finding{"Erika Musterfrau", "[PERSON_2]"}, Finding{"erika.musterfrau@example.com", "[EMAIL_2]"}}) {
    // Searching again from at + 1 collects every occurrence, including overlapping ones.
    for (std::size_t at = text.find(f.surface); at != std::string::npos; at = text.find(f.surface, at + 1)) {
      found.emplace_back(at, f);
    }
  }
  // Sorting by position puts the replacements in text order; per surface, nth then numbers the
  // occurrences 0, 1, ... as replacement_of counts them.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::map<std::string, int> nth;
  for (const auto& [at, f] : found) replacements.push_back(replacement_of(text, f.surface, f.placeholder, nth[f.surface]++));
  // The delivery status and the returned headers are part of the text.
  EXPECT_EQ(nth["erika.musterfrau@example.com"], 2) << text;
  EXPECT_EQ(nth["max.mustermann@example.org"], 2) << text;
  const std::string anonymized_text = anonymized(text, replacements);
  const ExportSource source{kBounce, "bounce.eml", "message/rfc822", text, anonymized_text, replacements};

  const ExportedFile file = export_document(source, ExportFormat::Eml);
  EXPECT_TRUE(file.warning_codes.empty());
  // The lowercase forms catch addresses and the Message-ID outside the text, and the header names
  // require transport and tracking headers to be dropped rather than anonymized.
  for (const char* left : {"Mustermann", "mustermann", "Musterfrau", "musterfrau", "Received:", "Message-ID:",
                           "X-Mailer:", "Authentication-Results:", "Return-Path:"}) {
    EXPECT_EQ(file.bytes.find(left), std::string::npos) << left << "\n" << file.bytes;
  }
  const std::string reread = text_of(file.bytes);
  // The delivery status must be followed directly by the returned headers, with both rewritten
  // with placeholders.
  for (const char* part : {"Your message to [PERSON_2] could not be delivered.",
                           "Final-Recipient: rfc822; [EMAIL_2]\nAction: failed\n\nFrom: [PERSON_1] <[EMAIL_1]>\n"
                           "To: [PERSON_2] <[EMAIL_2]>\n"}) {
    EXPECT_NE(reread.find(part), std::string::npos) << part << "\n" << reread;
  }
  EXPECT_EQ(check_export(source, ExportFormat::Eml, file).status, kQualityVerified);

  // The unchanged report holds the originals in its headers and parts.
  ExportedFile unchanged;
  unchanged.bytes = kBounce;
  // The untouched report must fail the check, because its headers and parts still hold the
  // originals.
  EXPECT_EQ(check_export(source, ExportFormat::Eml, unchanged).status, kQualityUnverified);
}

TEST(MailExport, OutlookMessagesBecomeAMessageMadeFromTheAnonymizedText) {
  ExportSource source;
  source.mime_type = "application/vnd.ms-outlook";
  // With no readable structure, the message is written from the anonymized text alone, so its
  // header lines become headers and the text after the blank line becomes the body.
  source.original_bytes = "not an OLE file";  // no attachments can be found in it
  source.anonymized_text = "From: [PERSON_1]\nSubject: Akte [PERSON_2]\n\nHallo,\nbitte anrufen.\n";
  const ExportedFile file = export_document(source, ExportFormat::Eml);
  EXPECT_EQ(file.attachments_replaced, 0);
  // Rereading must give back the Subject header and the body with the placeholders unchanged.
  const std::string reread = text_of(file.bytes);
  EXPECT_NE(reread.find("Subject: Akte [PERSON_2]\n"), std::string::npos) << reread;
  EXPECT_NE(reread.find("\nHallo,\nbitte anrufen.\n"), std::string::npos) << reread;
}

}  // namespace
}  // namespace veskor::backend::exporting
