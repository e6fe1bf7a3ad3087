/*
 * Each row goes through `check`: `anonymized_row` uploads the file, optionally rejects an earlier
 * finding, marks the value as PERSON through `marking`, and anonymizes. The export-quality
 * endpoint must then answer "verified" for the row's format, and the exported file is fetched.
 * `readable_bytes` spreads the file into every readable form and lowercases it, so the search for
 * the lowercased value ignores case. The builders `docx`, `odt`, `xlsx` and `eml` make the rows'
 * input files.
 */
#pragma once
// Rows of exported results that must not hold an original value: the
// fixture that uploads, marks, anonymizes and exports a row, the check of
// a row through the export check and the file's bytes, and small builders
// of office packages and e-mail messages.
#include <gmime/gmime.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/mime_parts.hpp"
#include "extraction/extract.hpp"
#include "documents_api.hpp"
#include "zip_fixtures.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::api::leaks {


using Json = nlohmann::json;

// Media types sent with uploads, and namespace declarations spliced as attributes into the root
// elements the builders below write.
constexpr const char* kDocxMime = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";
constexpr const char* kOdtMime = "application/vnd.oasis.opendocument.text";
constexpr const char* kXlsxMime = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
constexpr const char* kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
constexpr const char* kOdtNs =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";
constexpr const char* kSheetNs = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// The cast to unsigned char keeps bytes above 0x7F from reaching tolower as negative values; such
// bytes come back unchanged in the default locale.
inline std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The text with markup tags dropped, so a value split over runs reads whole.
inline std::string without_tags(const std::string& xml) {
  // Text between tags is joined with nothing in between, so "<w:t>Max </w:t><w:t>Mustermann</w:t>"
  // gives "Max Mustermann"; entities such as &amp; stay as written.
  std::string out;
  bool in_tag = false;
  for (char c : xml) {
    if (c == '<') in_tag = true;
    else if (c == '>') in_tag = false;
    else if (!in_tag) out.push_back(c);
  }
  return out;
}

using testing::zip_names;

// Walks a MIME tree depth first and appends each leaf part's content after its transfer encoding
// is undone; an attached message adds its headers and then its own parts.
inline void decoded_mime(GMimeObject* object, std::string& out) {
  if (GMIME_IS_MULTIPART(object)) {
    for (int i = 0; i < g_mime_multipart_get_count(GMIME_MULTIPART(object)); ++i) {
      decoded_mime(g_mime_multipart_get_part(GMIME_MULTIPART(object), i), out);
    }
  } else if (GMIME_IS_MESSAGE_PART(object)) {
    // An attached part may hold no message, in which case it adds nothing.
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    if (inner) {
      char* headers = g_mime_object_get_headers(GMIME_OBJECT(inner), nullptr);
      out += headers ? headers : "";
      g_free(headers);
      if (GMimeObject* top = g_mime_message_get_mime_part(inner)) decoded_mime(top, out);
    }
  } else if (GMIME_IS_PART(object)) {
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
    if (!content) return;
    GMimeStream* memory = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, memory);
    // The byte array belongs to the memory stream, so it is copied into `out` before the stream is
    // released.
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    out.append(reinterpret_cast<const char*>(array->data), array->len);
    g_object_unref(memory);
  }
}

// Everything a file's bytes give away: the bytes, each package entry with
// and without its tags, each MIME part decoded, each header decoded, and the
// text of an RTF or PDF file as a reader gets it.
inline std::string readable_bytes(const std::string& file, const std::string& format) {
  std::string out = file;
  // A failed extraction adds only a newline, leaving the raw bytes as the sole source.
  if (format == "rtf" || format == "pdf") {
    const auto read = extraction::extract(file, "export." + format, "");
    out += "\n" + (read.ok() ? read.document().text : std::string());
  }
  if (format == "docx" || format == "odt" || format == "xlsx") {
    for (const std::string& name : zip_names(file)) {
      const std::string entry = testing::zip_entry(file, name);
      out += "\n" + entry + "\n" + without_tags(entry);
    }
  }
  if (format == "eml") {
    // GMime must be set up before a parser is made.
    exporting::init_gmime();
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(file.data(), file.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (message) {
      char* headers = g_mime_object_get_headers(GMIME_OBJECT(message), nullptr);
      out += headers ? headers : "";
      g_free(headers);
      // Headers can arrive as encoded words, so these three are also decoded; an encoded name then
      // reads as plain text.
      for (const char* name : {"Subject", "From", "To"}) {
        const char* value = g_mime_object_get_header(GMIME_OBJECT(message), name);
        if (value) {
          char* decoded = g_mime_utils_header_decode_text(nullptr, value);
          out += std::string("\n") + (decoded ? decoded : "");
          g_free(decoded);
        }
      }
      if (GMimeObject* top = g_mime_message_get_mime_part(message)) decoded_mime(top, out);
      g_object_unref(message);
    }
    g_object_unref(parser);
    g_object_unref(stream);
  }
  return lower(out);
}

// `filename` and `mime` go with the upload, `format` names the export asked for, and `mark` counts
// occurrences from 0.
struct Row {
  std::string name;
  std::string filename;
  std::string mime;
  std::string bytes;
  std::string format;
  std::string value;          // marked by hand at its place number `mark` of the document text
  int mark = 0;
  std::string rejected = {};  // a finding looked at and rejected before (empty: none)
};

class ExportLeaks : public testing::DocumentsApi {
 protected:
  // Uploads the row's file, rejects its `rejected` finding, marks the value
  // and anonymizes; answers the document id.
  std::string anonymized_row(const Row& row) {
    // The upload must answer 201; its `text` is the document text in which every offset below is
    // measured.
    const Json doc = body_of(upload(row.filename, row.mime, row.bytes), 201);
    const std::string id = doc["id"];
    const std::string text = doc["text"];
    const std::string detections = "/api/documents/" + id + "/detections";
    // The finding is made as ORGANIZATION at the first occurrence, then it and each entry of its
    // "propagated" list is set to rejected, each answering 200.
    if (!row.rejected.empty()) {
      const Json made = body_of(post(detections, marking(text, row.rejected, 0, "ORGANIZATION")), 201);
      body_of(patch(detections + "/" + made["id"].get<std::string>(), {{"status", "rejected"}}), 200);
      for (const Json& d : made["propagated"]) {
        body_of(patch(detections + "/" + d["id"].get<std::string>(), {{"status", "rejected"}}), 200);
      }
    }
    body_of(post(detections, marking(text, row.value, row.mark, "PERSON")), 201);
    body_of(post("/api/documents/" + id + "/anonymize", Json::object()), 200);
    return id;
  }

  // Finds the nth occurrence by bytes and turns it into UTF-16 offsets: in "Zoë Max", "Max" starts
  // at byte 5, but "Zoë " is 4 UTF-16 units, so start is 4 and end 7.
  static Json marking(const std::string& text, const std::string& value, int nth, const std::string& type) {
    std::size_t at = text.find(value);
    for (int i = 0; i < nth && at != std::string::npos; ++i) at = text.find(value, at + 1);
    EXPECT_NE(at, std::string::npos) << value << " in " << text;
    const std::size_t start = util::utf16_length(text.substr(0, at));
    return {{"start", start}, {"end", start + util::utf16_length(value)}, {"text", value}, {"pii_type", type}};
  }

  // The row anonymized and exported in its own format, which the export
  // check must answer "verified"; the exported file, or nothing when the
  // export failed.
  std::string verified_export(const Row& row) {
    const std::string id = anonymized_row(row);
    // The check must already say "verified"; `confirm_unverified=true` still returns the file if
    // it does not, so the caller gets bytes to inspect.
    const Json quality = body_of(get("/api/documents/" + id + "/export-quality?format=" + row.format), 200);
    EXPECT_EQ(quality["status"], "verified") << quality.dump();
    const auto res = get("/api/documents/" + id + "/export?format=" + row.format + "&confirm_unverified=true");
    EXPECT_TRUE(res && res->status == 200) << (res ? res->body : "no answer");
    return res && res->status == 200 ? res->body : std::string();
  }

  // Checks the row through the export check and through the exported bytes.
  void check(const Row& row) {
    SCOPED_TRACE(row.name);
    const std::string id = anonymized_row(row);
    const Json quality = body_of(get("/api/documents/" + id + "/export-quality?format=" + row.format), 200);
    EXPECT_EQ(quality["status"], "verified") << quality.dump();
    const auto res = get("/api/documents/" + id + "/export?format=" + row.format + "&confirm_unverified=true");
    // Stops the test here, since `readable_bytes` needs a body to look through.
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    // Both sides are lowercased, so a value that changed only in case still counts as held.
    EXPECT_EQ(readable_bytes(res->body, row.format).find(lower(row.value)), std::string::npos)
        << "the exported file still holds the value";
  }
};

// A minimal package of content types and one document part; `more` is appended after them to add
// further parts.
inline std::string docx(const std::string& body, const testing::ZipEntries& more = {}) {
  testing::ZipEntries entries = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"word/document.xml",
       "<?xml version=\"1.0\"?><w:document " + std::string(kW) + "><w:body>" + body + "</w:body></w:document>"}};
  entries.insert(entries.end(), more.begin(), more.end());
  return testing::zip_of(entries);
}

// `xml:space="preserve"` keeps leading and trailing spaces of the run's text.
inline std::string para(const std::string& text) { return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>"; }

// The `mimetype` entry comes first, holding the ODF text type, ahead of `content.xml`.
inline std::string odt(const std::string& paragraphs, const testing::ZipEntries& more = {}) {
  testing::ZipEntries entries = {
      {"mimetype", kOdtMime},
      {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + std::string(kOdtNs) +
                          "><office:body><office:text>" + paragraphs +
                          "</office:text></office:body></office:document-content>"}};
  entries.insert(entries.end(), more.begin(), more.end());
  return testing::zip_of(entries);
}

// Each cell becomes an inline string in column A of its own row, so cells {"x", "y"} land in A1
// and A2 with no shared string table.
inline std::string xlsx(const std::vector<std::string>& cells, const testing::ZipEntries& more = {}) {
  std::string rows;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const std::string ref = "A" + std::to_string(i + 1);
    rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + cells[i] +
            "</t></is></c></row>";
  }
  testing::ZipEntries entries = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\"?><workbook " + std::string(kSheetNs) +
           " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
           "<sheet name=\"Kunden\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<?xml version=\"1.0\"?><worksheet " + std::string(kSheetNs) + "><sheetData>" + rows +
           "</sheetData></worksheet>"}};
  entries.insert(entries.end(), more.begin(), more.end());
  return testing::zip_of(entries);
}

// Each line of `headers` must end in CRLF, and `body_part` must bring its own Content-Type headers
// and the blank line before its body.
inline std::string eml(const std::string& headers, const std::string& body_part) {
  return "From: Kanzlei <info@example.com>\r\nTo: Akte <akte@example.com>\r\n" + headers +
         "Date: Mon, 14 Dec 2026 10:00:00 +0100\r\nMIME-Version: 1.0\r\n" + body_part;
}

// The value most rows mark and expect gone from the export.
inline const std::string kName = "Max Mustermann";

}  // namespace veskor::backend::api::leaks
