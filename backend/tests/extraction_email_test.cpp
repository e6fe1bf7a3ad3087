/*
 * Tests that extract turns RFC 822 messages and Outlook compound-file messages into plain text: a
 * header block, a blank line, then the body. Attachments it cannot read are reported in a single
 * warning. The eml tests pass literal message strings through eml_text, which also checks the
 * result's mime type and extraction method. The msg tests build a compound file in memory with
 * MsgBuilder, whose property, recipient and attachment calls must all come before finish, because
 * finish closes and releases the gsf objects. compressed_rtf_fixture builds a hand-made compressed
 * RTF body that both the decompress_rtf test and a msg body test reuse.
 */
#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "extraction/compressed_rtf.hpp"
#include "extraction/extract.hpp"
#include "support/shared_documents.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

// Records a failure, without aborting the test, when extraction fails or the document is not
// tagged message/rfc822 and read by the "eml" method. On failure it returns an empty string, so
// the caller's comparison reports a mismatch instead of reading a missing document. Warnings are
// copied out only when a vector is passed.
std::string eml_text(const std::string& eml, std::vector<ExtractionWarning>* warnings = nullptr) {
  const ExtractionResult result = extract(eml, "mail.eml", "message/rfc822");
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().detail);
  if (!result.ok()) return {};
  EXPECT_EQ(result.document().mime_type, "message/rfc822");
  EXPECT_EQ(result.document().extraction_method, "eml");
  if (warnings) *warnings = result.document().warnings;
  return result.document().text;
}

TEST(ExtractionEml, HeadersThenThePlainBody) {
  const std::string eml =
      "From: =?UTF-8?Q?J=C3=B6rg_M=C3=BCller?= <joerg@example.org>\r\n"
      "To: anna@example.org\r\n"
      "Cc: Bernd Berg <bernd@example.org>\r\n"
      "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=\r\n"
      "Date: Mon, 14 Dec 2026 10:00:00 +0100\r\n"
      "Message-ID: <1@example.org>\r\n"
      "MIME-Version: 1.0\r\n"
      "Content-Type: text/plain; charset=iso-8859-1\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n"
      "Hallo Anna,=0D\r\nbitte um R=FCckruf.\r\n";
  // Only From, To, Cc, Subject and Date are kept; Message-ID and the MIME headers are dropped.
  // Encoded words are decoded from their own charsets, UTF-8 and ISO-8859-1. The quoted-printable
  // body is converted from iso-8859-1 to UTF-8. The escape =0D decodes to a carriage return just
  // before the line's own CRLF. The expected text shows the lone CR and the CRLF each becoming one
  // newline, hence two newlines.
  EXPECT_EQ(eml_text(eml),
            "From: Jörg Müller <joerg@example.org>\n"
            "To: anna@example.org\n"
            "Cc: Bernd Berg <bernd@example.org>\n"
            "Subject: Grüße\n"
            "Date: Mon, 14 Dec 2026 10:00:00 +0100\n"
            "\n"
            "Hallo Anna,\n\nbitte um Rückruf.\n");
}

TEST(ExtractionEml, HtmlBodyBecomesTextAndAttachmentsAreNamed) {
  const std::string eml =
      "From: a@example.org\r\nSubject: Rechnung\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
      "<html><head><title>t</title><style>p{color:red}</style></head><body>"
      "<p>Sehr geehrte&nbsp;Frau <b>Schmidt</b>,</p><script>alert(1)</script>"
      "<table><tr><td>IBAN</td><td>DE02&#x20;1203</td></tr></table>Gr&uuml;&szlig;e &amp; Dank</body></html>\r\n"
      "--b1\r\nContent-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"rechnung.pdf\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQK\r\n"
      "--b1\r\nContent-Type: message/rfc822\r\n\r\nFrom: c@example.org\r\nSubject: Alte Nachricht\r\n\r\nText\r\n"
      "--b1--\r\n";
  std::vector<ExtractionWarning> warnings;
  // Title, style and script contents are dropped, and &nbsp; becomes a no-break space rather than
  // a plain one. Each table cell ends in a tab, each row in a newline, and </p> ends a line. Named
  // and numeric references decode, so &#x20; becomes a space.
  EXPECT_EQ(eml_text(eml, &warnings),
            "From: a@example.org\nSubject: Rechnung\n\n"
            "Sehr geehrte\xC2\xA0" "Frau Schmidt,\nIBAN\tDE02 1203\t\nGrüße & Dank");
  // Both unreadable parts go into one warning, joined with ", " in part order: the PDF by its
  // filename, and the embedded message, which has no filename, by its Subject.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].code, "EMAIL_ATTACHMENT_UNSUPPORTED");
  EXPECT_EQ(warnings[0].params.at("names"), "rechnung.pdf, Alte Nachricht");
}

TEST(ExtractionEml, WhatIsNoMessageAnswersExtractionFailed) {
  // The binary input is built with an explicit length because its first byte is NUL, which would
  // otherwise end it at once. No mime type is passed, so the bytes alone must lead to the failure.
  // The last input is only a blank line, with headers and body both empty.
  for (const std::string& bytes : {std::string("just some words without any header"),
                                   std::string("\x00\x01\x02\xff\xfe garbage", 14), std::string("\r\n\r\n")}) {
    const ExtractionResult result = extract(bytes, "mail.eml", "");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().code, kExtractionFailed);
  }
}

// Names and texts taken from a message's bytes never carry invalid UTF-8 on
// (the answer's JSON writer refuses it), whatever charset they claim.
TEST(ExtractionEml, AttachmentNamesAreValidUtf8WhateverTheirEncoding) {
  struct Case {
    const char* label;
    std::string eml;
    std::string names;
  };
  // An empty expected name means only UTF-8 validity is checked. The first case is a bare header
  // with LF line endings and a filename* value lacking the charset and language fields. The second
  // case's escaped byte is not UTF-8 and must come out as U+FFFD. The third must be converted from
  // its named charset rather than copied.
  const std::vector<Case> cases = {
      {"RFC 2231 percent escape of a lone byte", "From:x\nContent-Disposition:attachment;filename*=%Ae\n\n", ""},
      {"RFC 2231 name that is no UTF-8",
       "From: a@example.org\nMIME-Version: 1.0\nContent-Type: application/pdf\n"
       "Content-Disposition: attachment; filename*=utf-8''%FF.pdf\n\nx\n",
       "\uFFFD.pdf"},
      {"RFC 2231 name in iso-2022-jp",
       "From: a@example.org\nMIME-Version: 1.0\nContent-Type: text/plain\n"
       "Content-Disposition: attachment; filename*=iso-2022-jp''%1B%24B%25F%259%25H%1B%28B.txt\n\nx\n",
       "\u30C6\u30B9\u30C8.txt"},
  };
  // Every case must parse and yield exactly one attachment warning whose message and names list
  // are both valid UTF-8.
  for (const auto& c : cases) {
    const ExtractionResult result = extract(c.eml, "mail.eml", "");
    ASSERT_TRUE(result.ok()) << c.label;
    ASSERT_EQ(result.document().warnings.size(), 1u) << c.label;
    const ExtractionWarning& warning = result.document().warnings[0];
    EXPECT_TRUE(util::is_valid_utf8(warning.message)) << c.label;
    EXPECT_TRUE(util::is_valid_utf8(warning.params.at("names"))) << c.label;
    if (!c.names.empty()) {
      EXPECT_EQ(warning.params.at("names"), c.names) << c.label;
    }
  }
}

TEST(ExtractionEml, InternationalDomainNamesReadInUnicode) {
  const std::string eml =
      "From: Anna Berg <anna@xn--bcher-kva.example>\r\nTo: info@xn--mller-kva.example\r\n"
      "Subject: Hallo\r\n\r\nText\r\n";
  // Both the From and the To address have their xn-- labels turned into Unicode, with the display
  // name and angle brackets kept; the Subject and body pass through unchanged.
  EXPECT_EQ(eml_text(eml), "From: Anna Berg <anna@bücher.example>\nTo: info@müller.example\nSubject: Hallo\n\nText\n");
}

// Parts written for the reader besides the body: a bounce report's delivery
// status and the headers it returns are read after the body; the link
// targets of an HTML body follow the link's text.
TEST(ExtractionEml, ReportPartsAndLinkTargetsAreRead) {
  const std::string bounce =
      "From: MAILER-DAEMON@example.net\r\nTo: max@example.org\r\nSubject: Undelivered\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/report; report-type=delivery-status; boundary=r\r\n\r\n"
      "--r\r\nContent-Type: text/plain\r\n\r\nThe message could not be delivered.\r\n"
      "--r\r\nContent-Type: message/delivery-status\r\n\r\n"
      "Reporting-MTA: dns; mx.example.net\r\n\r\nFinal-Recipient: rfc822; erika.musterfrau@example.com\r\n"
      "Action: failed\r\n"
      "--r\r\nContent-Type: text/rfc822-headers\r\n\r\n"
      "Received: from mx.example.org by mx.example.net\r\n\tfor <erika.musterfrau@example.com>\r\n"
      "From: Max Mustermann <max@example.org>\r\nTo: Erika Musterfrau <erika.musterfrau@example.com>\r\n"
      "Message-ID: <4711@example.org>\r\n"
      "--r--\r\n";
  // Parts appear in message order, each set off by a blank line. The delivery-status part keeps
  // the blank line between its field groups. The returned-headers part keeps only From and To,
  // dropping the folded Received header (with its tab-indented continuation) and the Message-ID.
  EXPECT_EQ(eml_text(bounce),
            "From: MAILER-DAEMON@example.net\nTo: max@example.org\nSubject: Undelivered\n\n"
            "The message could not be delivered.\n\n"
            "Reporting-MTA: dns; mx.example.net\n\nFinal-Recipient: rfc822; erika.musterfrau@example.com\n"
            "Action: failed\n\n"
            "From: Max Mustermann <max@example.org>\nTo: Erika Musterfrau <erika.musterfrau@example.com>\n");

  const std::string html =
      "From: a@example.org\r\nSubject: Link\r\nMIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n"
      "<p>Ihre <a href=\"https://crm.example/kunde?name=mustermann&amp;id=7\">Akte</a>, "
      "<a href='mailto:max@example.org'>max@example.org</a>, <a href=\"#top\">oben</a></p>\r\n";
  // A link's target follows its text in parentheses, with &amp; decoded. A mailto link whose text
  // already is the address, and a #top fragment link, add nothing.
  EXPECT_EQ(eml_text(html),
            "From: a@example.org\nSubject: Link\n\n"
            "Ihre Akte (https://crm.example/kunde?name=mustermann&id=7), max@example.org, oben");
}

// Each '&' looks only a few characters ahead for its ';', so a body of
// nothing but '&' is read in one pass.
TEST(ExtractionEml, AmpersandsWithoutReferenceStayAsTheyAre) {
  const std::string body(1600000, '&');
  // If each '&' scanned the whole 1.6 million characters for a ';', the work would be about 1.6e6
  // squared over two, some 1.3e12 steps. The tail checks that references still decode after the
  // run (&#252; to ü) and that &amp without its ';' stays literal.
  const std::string eml = "From: a@example.org\r\nContent-Type: text/html\r\n\r\n" + body + "x&amp;y &#252; &amp\r\n";
  const std::string text = eml_text(eml);
  EXPECT_EQ(text, "From: a@example.org\n\n" + body + "x&y ü &amp");
}

// Builds an Outlook message file (a compound file with one stream per property).
class MsgBuilder {
 public:
  // EXPECT_NE records a failed compound-file writer without stopping the test.
  MsgBuilder() : memory_(gsf_output_memory_new()), root_(gsf_outfile_msole_new(memory_)) {
    EXPECT_NE(root_, nullptr);
  }

  // Text properties go into streams with the 001F suffix as UTF-16LE; binary_property uses the
  // 0102 suffix and writes the bytes unchanged.
  void string_property(unsigned id, const std::string& utf8) { stream(name(id, "001F"), utf16le(utf8)); }
  void binary_property(unsigned id, const std::string& bytes) { stream(name(id, "0102"), bytes); }
  // Writes the top-level property stream: a 32-byte zeroed header, then one 16-byte entry. The
  // entry's first four bytes are the little-endian tag, with the property id in the high half and
  // the type in the low half; bytes 4 to 7 stay zero. The last eight bytes are the 64-bit time,
  // low byte first.
  void submit_time(std::uint64_t filetime) {
    std::string props(32, '\0');
    std::string entry(16, '\0');
    const std::uint32_t tag = (0x0039u << 16) | 0x0040u;
    for (int i = 0; i < 4; ++i) entry[static_cast<std::size_t>(i)] = static_cast<char>((tag >> (8 * i)) & 0xFF);
    for (int i = 0; i < 8; ++i) entry[8 + static_cast<std::size_t>(i)] = static_cast<char>((filetime >> (8 * i)) & 0xFF);
    stream("__properties_version1.0", props + entry);
  }
  // Adds one attachment storage holding only its filename stream; the storage name is fixed, with
  // index zero.
  void attachment(const std::string& filename) {
    GsfOutput* storage = gsf_outfile_new_child(GSF_OUTFILE(root_), "__attach_version1.0_#00000000", TRUE);
    child(storage, name(0x3707, "001F"), utf16le(filename));
    gsf_output_close(storage);
    g_object_unref(storage);
  }

  // A recipient storage: display name, SMTP address and type (1 To, 2 Cc, 3 Bcc).
  void recipient(int index, const std::string& display, const std::string& smtp, std::uint32_t type) {
    char storage_name[40];
    // %08X gives the zero-padded upper-case hex index, so index 3 gives
    // __recip_version1.0_#00000003.
    std::snprintf(storage_name, sizeof storage_name, "__recip_version1.0_#%08X", index);
    GsfOutput* storage = gsf_outfile_new_child(GSF_OUTFILE(root_), storage_name, TRUE);
    child(storage, name(0x3001, "001F"), utf16le(display));
    child(storage, name(0x39FE, "001F"), utf16le(smtp));
    std::string entry(16, '\0');
    const std::uint32_t tag = (0x0C15u << 16) | 0x0003u;
    for (int i = 0; i < 4; ++i) entry[static_cast<std::size_t>(i)] = static_cast<char>((tag >> (8 * i)) & 0xFF);
    for (int i = 0; i < 4; ++i) entry[8 + static_cast<std::size_t>(i)] = static_cast<char>((type >> (8 * i)) & 0xFF);
    // Inside a recipient storage the property stream has an 8-byte header before the entry,
    // against 32 bytes at top level. The type sits in entry bytes 8 to 11, little-endian.
    child(storage, "__properties_version1.0", std::string(8, '\0') + entry);
    // The storage is closed only after its child streams, each of which child has already closed.
    gsf_output_close(storage);
    g_object_unref(storage);
  }

  // Closing root_ writes the compound file into memory_, so the bytes are read only after that.
  // They are copied into the string before memory_ is closed and released, and the builder cannot
  // be used again after finish.
  std::string finish() {
    gsf_output_close(GSF_OUTPUT(root_));
    g_object_unref(root_);
    const auto size = gsf_output_size(memory_);
    std::string bytes(reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory_))),
                      static_cast<std::size_t>(size));
    gsf_output_close(memory_);
    g_object_unref(memory_);
    return bytes;
  }

 private:
  static std::string name(unsigned id, const char* type) {
    char buffer[40];
    // %04X pads the id to four upper-case hex digits, so 0x3707 with 001F gives
    // __substg1.0_3707001F.
    std::snprintf(buffer, sizeof buffer, "__substg1.0_%04X%s", id, type);
    return buffer;
  }
  void stream(const std::string& stream_name, const std::string& bytes) { child(GSF_OUTPUT(root_), stream_name, bytes); }
  // Creates a stream under the given storage (FALSE means not a directory), writes all the bytes,
  // then closes and releases it, so nothing stays open between calls.
  static void child(GsfOutput* storage, const std::string& stream_name, const std::string& bytes) {
    GsfOutput* out = gsf_outfile_new_child(GSF_OUTFILE(storage), stream_name.c_str(), FALSE);
    gsf_output_write(out, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
    gsf_output_close(out);
    g_object_unref(out);
  }
  // The explicit input length and the written count mean the result holds no terminating NUL, and
  // the zero bytes that UTF-16 produces survive in the std::string.
  static std::string utf16le(const std::string& utf8) {
    gsize written = 0;
    gchar* utf16 = g_convert(utf8.data(), static_cast<gssize>(utf8.size()), "UTF-16LE", "UTF-8", nullptr, &written, nullptr);
    std::string out(utf16, written);
    g_free(utf16);
    return out;
  }

  // Declared before root_ because members initialize in declaration order and root_'s initializer
  // reads memory_.
  GsfOutput* memory_;
  GsfOutfile* root_ = nullptr;
};

// Four bytes, low byte first; 29 gives 1D 00 00 00.
std::string le32(std::uint32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

// A compressed body: a reference to the start of the preset dictionary
// ("{\rtf1\ansi", 11 bytes), literal text, then the end marker, which points
// at the current write position (207 preset bytes + the output so far).
std::string compressed_rtf_fixture() {
  // Eleven literal characters follow the 11-byte dictionary reference, so the decompressed output
  // is 22 bytes.
  const std::string literals = " M\\'fcller}";
  std::string data;
  std::uint8_t control = 0x01;  // bit 0: reference, bits 1..: literals, then the end reference
  std::string run;
  run += static_cast<char>(0x00);
  run += static_cast<char>(0x09);  // offset 0, length 11
  // bit is the next free flag in the current control byte, with bit 0 already taken by the
  // reference. written counts output bytes and starts at the reference's 11.
  std::size_t bit = 1;
  std::size_t written = 11;
  for (char c : literals) {
    // One control byte covers eight items. On the eighth item it is emitted with its run and a new
    // one begins. Here the first seven literals take bits 1 to 7; the eighth flushes a 10-byte
    // group (control 0x01, two reference bytes, seven literals), and literals eight to eleven take
    // bits 0 to 3.
    if (bit == 8) {
      data += static_cast<char>(control) + run;
      control = 0;
      run.clear();
      bit = 0;
    }
    run += c;
    ++written;
    ++bit;
  }
  // Flushes a full control byte before the end reference; with these 11 literals bit ends at 4, so
  // this does not run.
  if (bit == 8) {
    data += static_cast<char>(control) + run;
    control = 0;
    run.clear();
    bit = 0;
  }
  // Flags the end reference's item; with bit 4 this gives control 0x10.
  control |= static_cast<std::uint8_t>(1u << bit);
  // The offset sits in the upper 12 bits and wraps at 4096: 207 + 22 = 229, and 229 shifted left
  // by 4 is 0x0E50. It is written high byte first, with zero in the low bits.
  const std::uint16_t end_ref = static_cast<std::uint16_t>(((207 + written) % 4096) << 4);
  run += static_cast<char>(end_ref >> 8);
  run += static_cast<char>(end_ref & 0xFF);
  data += static_cast<char>(control) + run;
  // Header: the size field counts the 12 header bytes after it plus the data (17 + 12 = 29 here),
  // followed by the raw size 22, the kind field and a zero fourth field.
  return le32(static_cast<std::uint32_t>(data.size() + 12)) + le32(static_cast<std::uint32_t>(written)) +
         le32(0x75465A4C) + le32(0) + data;
}

TEST(ExtractionCompressedRtf, UnpacksReferencesIntoThePresetDictionary) {
  // The cap of 1 << 20 is far above the 22-byte result.
  const auto rtf = decompress_rtf(compressed_rtf_fixture(), 1 << 20);
  ASSERT_TRUE(rtf.has_value());
  EXPECT_EQ(*rtf, "{\\rtf1\\ansi M\\'fcller}");

  // The second kind holds its bytes uncompressed: the raw size equals the stored length and the
  // size field adds 12 to it.
  const std::string stored = "{\\rtf1 stored}";
  const auto plain = decompress_rtf(le32(static_cast<std::uint32_t>(stored.size() + 12)) +
                                        le32(static_cast<std::uint32_t>(stored.size())) + le32(0x414C454D) + le32(0) + stored,
                                    1 << 20);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(*plain, stored);

  const std::string good = compressed_rtf_fixture();
  // Each damaged input must give no value: a cap of 5 below the 22-byte output, a replaced kind
  // field, a size field of 9999 that the data cannot fill, the end reference cut off, and 10
  // bytes, fewer than the 16-byte header.
  for (const auto& [label, bytes, limit] : std::vector<std::tuple<std::string, std::string, std::size_t>>{
           {"over the output cap", good, 5},
           {"unknown kind", good.substr(0, 8) + le32(0x12345678) + good.substr(12), 1 << 20},
           {"size field beyond the data", le32(9999) + good.substr(4), 1 << 20},
           {"end marker missing", good.substr(0, good.size() - 2), 1 << 20},
           {"shorter than its header", good.substr(0, 10), 1 << 20}}) {
    std::string adjusted = bytes;
    // The size field is rewritten to match the shortened data, so the missing end reference is the
    // only thing left to reject.
    if (label == "end marker missing") adjusted = le32(static_cast<std::uint32_t>(adjusted.size() - 4)) + adjusted.substr(4);
    EXPECT_FALSE(decompress_rtf(adjusted, limit).has_value()) << label;
  }
}

TEST(ExtractionMsg, PropertiesBodyAndAttachments) {
  MsgBuilder msg;
  msg.string_property(0x0037, "Kündigung");
  msg.string_property(0x0C1A, "Jörg Müller");
  msg.string_property(0x0C1F, "joerg@example.org");
  msg.string_property(0x0E04, "Anna Berg");
  msg.string_property(0x1000, "Hallo Anna,\r\nanbei die Kündigung.");
  // 100 ns steps since 1601: the Unix time 1797238800 (2026-12-14 09:00:00 UTC).
  msg.submit_time((1797238800ull + 11644473600ull) * 10000000ull);
  msg.attachment("kündigung.pdf");
  const ExtractionResult result = extract(msg.finish(), "mail.msg", "application/vnd.ms-outlook");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  const ExtractedDocument& doc = result.document();
  // The sender shows its display name with its address. To shows the display list as it is, since
  // there are no recipient storages. The CRLF in the body becomes a newline, and the submit time
  // prints as UTC.
  EXPECT_EQ(doc.text,
            "From: Jörg Müller <joerg@example.org>\nTo: Anna Berg\nSubject: Kündigung\n"
            "Date: 2026-12-14 09:00:00 UTC\n\nHallo Anna,\nanbei die Kündigung.");
  EXPECT_EQ(doc.extraction_method, "msg");
  // The attachment's filename, non-ASCII letters included, reaches the single warning unchanged.
  ASSERT_EQ(doc.warnings.size(), 1u);
  EXPECT_EQ(doc.warnings[0].code, "EMAIL_ATTACHMENT_UNSUPPORTED");
  EXPECT_EQ(doc.warnings[0].params.at("names"), "kündigung.pdf");
}

// The display lists hold only names; the addresses are in the recipient
// storages, the sender's in its SMTP property when the other is an Exchange one.
TEST(ExtractionMsg, SenderAndRecipientsKeepTheirAddresses) {
  MsgBuilder msg;
  msg.string_property(0x0037, "Termin");
  msg.string_property(0x0C1A, "Jörg Müller");
  msg.string_property(0x0C1F, "/O=EXCHANGE/OU=FIRST/CN=RECIPIENTS/CN=JMUELLER");
  msg.string_property(0x5D01, "joerg@example.org");
  msg.string_property(0x0E04, "Anna Berg; Bernd Berg");
  msg.string_property(0x0E03, "Clara Weiss");
  msg.recipient(0, "Anna Berg", "anna@example.org", 1);
  msg.recipient(1, "Berg, Bernd", "bernd@example.org", 1);
  msg.recipient(2, "Clara Weiss", "clara@example.org", 2);
  msg.recipient(3, "Dora Geheim", "dora@example.org", 3);
  msg.string_property(0x1000, "Hallo");
  const ExtractionResult result = extract(msg.finish(), "mail.msg", "");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  // The To and Cc display lists are replaced by the recipient storages, each entry with its
  // address. A display name containing a comma is quoted, type 2 goes to Cc, and the type 3
  // recipient appears in no line. The Exchange-style sender address gives way to the SMTP one.
  EXPECT_EQ(result.document().text,
            "From: Jörg Müller <joerg@example.org>\n"
            "To: Anna Berg <anna@example.org>, \"Berg, Bernd\" <bernd@example.org>\n"
            "Cc: Clara Weiss <clara@example.org>\nSubject: Termin\n\nHallo");
}

// Real messages: recipients with their addresses, and 8-bit strings read in
// the code page the message names (Big5 here), not guessed.
TEST(ExtractionMsg, SharedMessagesKeepAddressesAndTheirCodePage) {
  const auto dir = testing::shared_documents_dir() / "msg";
  // The shared fixture directory must exist, or the test stops and names the path it looked in.
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << "shared documents missing under " << dir;
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"tika-testMSG_chinese.msg",
       {"From: Tests Chang@FT (\u5f35\u6bd3\u502b)\n", "<tests.chang@fengttt.com>"}},
      {"msgreader-EmailWith2Attachments.msg", {"To: \"Spelde van, CMMA (Kees)\" <kees.van.spelde@achmea.nl>\n"}},
  };
  // Each case names a file and substrings that must each appear somewhere in its text; on a miss
  // the whole text is printed.
  for (const auto& [name, parts] : cases) {
    const ExtractionResult result = extract(testing::read_bytes(dir / name), name, "");
    ASSERT_TRUE(result.ok()) << name;
    for (const std::string& part : parts) {
      EXPECT_NE(result.document().text.find(part), std::string::npos) << name << ": " << part << "\n"
                                                                      << result.document().text;
    }
  }
}

TEST(ExtractionMsg, BodyFromCompressedRtfWhenThereIsNoPlainOne) {
  MsgBuilder msg;
  msg.string_property(0x0037, "Betreff");
  msg.binary_property(0x1009, compressed_rtf_fixture());
  const ExtractionResult result = extract(msg.finish(), "mail.msg", "");
  ASSERT_TRUE(result.ok()) << result.error().detail;
  // With no plain body, the RTF body is decompressed and read. The dictionary's control words and
  // the braces are dropped, the space after \ansi only ends that control word, and the \'fc escape
  // comes out as ü.
  EXPECT_EQ(result.document().text, "Subject: Betreff\n\nMüller");
}

TEST(ExtractionMsg, WhatIsNoMessageAnswersExtractionFailed) {
  // A compound file whose only stream has an unknown property id, so it carries no message
  // properties.
  MsgBuilder empty;
  empty.binary_property(0x7777, "x");
  const std::string no_properties = empty.finish();
  MsgBuilder real;
  real.string_property(0x0037, "Betreff");
  // 2000 characters, 4000 bytes as UTF-16, make the file large enough to give many cut points.
  real.string_property(0x1000, std::string(2000, 'x'));
  const std::string message = real.finish();
  std::vector<std::pair<std::string, std::string>> cases = {
      {"garbage", "not a compound file at all"},
      {"compound file without message properties", no_properties},
  };
  // Cuts every 511 bytes, starting at 0 (the empty input) and stopping below the full size; every
  // prefix must fail.
  for (std::size_t cut = 0; cut < message.size(); cut += 511) {
    cases.emplace_back("truncated at " + std::to_string(cut), message.substr(0, cut));
  }
  for (const auto& [label, bytes] : cases) {
    const ExtractionResult result = extract(bytes, "mail.msg", "");
    ASSERT_FALSE(result.ok()) << label;
    EXPECT_EQ(result.error().code, kExtractionFailed) << label;
  }
}

}  // namespace
}  // namespace veskor::backend::extraction
