/*
 * Tests the file restore API by building the same letter in each supported format (plain text,
 * CSV, Word, OpenDocument, spreadsheet, RTF, e-mail and PDF) from a list of paragraphs. Each test
 * uploads an original letter, marks and anonymizes values, then sends an answer file in which the
 * placeholders are rewritten. The expected text comes from building the same file over the
 * original values and running it through extraction::extract, so no test depends on how any one
 * format extracts its text. The download is base64-decoded and extracted again to check the
 * returned file itself. PDF results are compared only after their whitespace is collapsed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sodium.h>
#include <string>
#include <vector>

#include "extraction/extract.hpp"
#include "support/document_fixtures.hpp"
#include "support/restore_api.hpp"
#include "support/zip_fixtures.hpp"

namespace veskor::backend {
namespace {

using Json = nlohmann::json;
using Paragraphs = std::vector<std::string>;

// Word namespace declaration, shared by document.xml and styles.xml so both parts parse with the
// w: prefix.
constexpr const char* kW = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
// Compared byte for byte with the restored file's styles.xml, so it shows the restore passes the
// styles part through unchanged.
const std::string kDocxStyles = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:styles " +
                                std::string(kW) +
                                "><w:style w:type=\"paragraph\" w:styleId=\"Brief\"><w:name w:val=\"Brief\"/>"
                                "</w:style></w:styles>";

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is never
  // scanned again; for example "\\" to "\\\\" on "a\\b" yields "a\\\\b" once instead of looping.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string joined(const Paragraphs& paragraphs, const std::string& separator) {
  std::string out;
  // The separator goes only between items, so an empty list gives an empty string and one item
  // gives that item alone.
  for (std::size_t i = 0; i < paragraphs.size(); ++i) out += (i ? separator : "") + paragraphs[i];
  return out;
}

// Where a paragraph is split into two runs: inside its first placeholder when
// it has one (so the placeholder spans both), else in the middle.
std::size_t split_point(const std::string& p) {
  const std::size_t open = p.find('[');
  // open + 3 cuts after "[PE" of a placeholder such as "[PERSON_1]", leaving "[PE" in the first
  // run and "RSON_1]" in the second.
  if (open != std::string::npos) return open + 3;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut never falls inside a multibyte
  // character; an 11-byte paragraph starts at byte 5.
  std::size_t mid = p.size() / 2;
  while (mid > 0 && (static_cast<unsigned char>(p[mid]) & 0xC0) == 0x80) --mid;
  return mid;
}

// Word paragraphs in the style "Brief", each split into a plain and a bold
// run; a line break inside a paragraph is a <w:br/> inside its run.
std::string make_docx(const Paragraphs& paragraphs) {
  // Each newline closes the current <w:t>, adds a <w:br/> and reopens a <w:t>, so the break stays
  // inside the same run.
  auto run = [](const std::string& text, bool bold) {
    std::string inner = "<w:t xml:space=\"preserve\">" +
                        replace_all(text, "\n", "</w:t><w:br/><w:t xml:space=\"preserve\">") + "</w:t>";
    return std::string("<w:r>") + (bold ? "<w:rPr><w:b/></w:rPr>" : "") + inner + "</w:r>";
  };
  std::string body;
  for (const std::string& p : paragraphs) {
    const std::size_t cut = split_point(p);
    // The head goes in a plain run and the tail in a bold run, both under the paragraph style
    // "Brief".
    body += "<w:p><w:pPr><w:pStyle w:val=\"Brief\"/></w:pPr>" + run(p.substr(0, cut), false) +
            run(p.substr(cut), true) + "</w:p>";
  }
  // The package holds only the content types, the body and the styles; it has no relationship
  // parts.
  return testing::zip_of(
      {{"[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
       {"word/document.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document " +
                                 std::string(kW) + "><w:body>" + body + "</w:body></w:document>"},
       {"word/styles.xml", kDocxStyles}});
}

// OpenDocument paragraphs in style P1, with the tail after split_point in a span of style T1, so a
// placeholder can straddle the span boundary; newlines become <text:line-break/>.
std::string make_odt(const Paragraphs& paragraphs) {
  const std::string ns =
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";
  std::string body;
  for (const std::string& p : paragraphs) {
    const std::size_t cut = split_point(p);
    body += "<text:p text:style-name=\"P1\">" + replace_all(p.substr(0, cut), "\n", "<text:line-break/>") +
            "<text:span text:style-name=\"T1\">" + replace_all(p.substr(cut), "\n", "<text:line-break/>") +
            "</text:span></text:p>";
  }
  return testing::zip_of({{"mimetype", "application/vnd.oasis.opendocument.text"},
                          {"content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " +
                                              ns + "><office:body><office:text>" + body +
                                              "</office:text></office:body></office:document-content>"}});
}

// One row per paragraph, each in cell A<n> as an inline string, with n = index + 1; newlines
// become spaces inside the cell.
std::string make_xlsx(const Paragraphs& paragraphs) {
  const std::string main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  std::string rows;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + replace_all(paragraphs[i], "\n", " ") +
            "</t></is></c></row>";
  }
  return testing::zip_of(
      {{"[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
       {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook " + main +
                               " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                               "<sheets><sheet name=\"Antwort\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
       {"xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\"?><worksheet " + main + "><sheetData>" + rows + "</sheetData></worksheet>"}});
}

std::string make_rtf(const Paragraphs& paragraphs) {
  Paragraphs lines;
  // The space after \line ends the control word, so it does not join the text that follows.
  for (const std::string& p : paragraphs) lines.push_back(replace_all(p, "\n", "\\line "));
  // Paragraphs are joined by \par, and the last one is closed by its own \par before the closing
  // brace.
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + joined(lines, "\\par\n") + "\\par}";
}

// A one-page PDF with one line per paragraph (ASCII without parentheses or
// backslashes), in a standard font.
std::string make_pdf(const Paragraphs& paragraphs) {
  // The text starts at (72, 720), and each line moves down 14 units; newlines inside a paragraph
  // become spaces because one Tj draws one line.
  std::string stream = "BT /F1 10 Tf 72 720 Td";
  for (const std::string& p : paragraphs) stream += " (" + replace_all(p, "\n", " ") + ") Tj 0 -14 Td";
  stream += " ET";
  return testing::pdf_with_content(stream);
}

// One file format under test: name labels the trace and selects the PDF branch, extension names
// the uploaded file, make builds its bytes from paragraphs.
struct Format {
  const char* name;
  const char* extension;
  std::function<std::string(const Paragraphs&)> make;
  const char* restored_format;  // of the download
};

// Built once on first call. CSV and e-mail bodies use CRLF line ends; the e-mail has the subject
// "Antwort".
const std::vector<Format>& formats() {
  static const std::vector<Format> all = {
      {"txt", "txt", [](const Paragraphs& p) { return joined(p, "\n") + "\n"; }, "txt"},
      {"csv", "csv", [](const Paragraphs& p) { return replace_all(joined(p, "\n"), "\n", "\r\n"); }, "csv"},
      {"docx", "docx", make_docx, "docx"},
      {"odt", "odt", make_odt, "odt"},
      {"xlsx", "xlsx", make_xlsx, "xlsx"},
      {"rtf", "rtf", make_rtf, "rtf"},
      {"eml", "eml", [](const Paragraphs& p) { return testing::make_eml("Antwort", replace_all(joined(p, "\n"), "\n", "\r\n")); },
       "eml"},
      {"pdf", "pdf", [](const Paragraphs& p) { return make_pdf(p); }, "pdf"},
  };
  return all;
}

std::string decoded(const std::string& base64) {
  // Decoded data is shorter than its base64 text, so a buffer of the input's size is large enough;
  // it is then cut to the real length.
  std::string out(base64.size(), '\0');
  std::size_t length = 0;
  EXPECT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), base64.data(), base64.size(),
                              nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL),
            0);
  out.resize(length);
  return out;
}

std::string text_of(const std::string& bytes, const std::string& filename) {
  // A failed extraction is recorded as a non-fatal failure and yields an empty string, so the
  // comparisons that follow fail instead of aborting the loop.
  const auto read = extraction::extract(bytes, filename, "");
  EXPECT_TRUE(read.ok()) << filename << ": " << (read.ok() ? "" : read.error().detail);
  return read.ok() ? read.document().text : std::string();
}

// Collapses each run of spaces, tabs and line ends into one space and drops leading and trailing
// blanks; " a\r\n\tb " becomes "a b".
std::string squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// An empty subclass that gives these tests their own suite name over the RestoreApi fixture.
class FileRestoreApi : public testing::RestoreApi {};

// Anonymize a letter in each format, let a "model" rewrite the text around
// the placeholders (new words, a placeholder glued to a word, one it made
// up, a line break), restore the answer file and compare with the same
// rewrite made over the original values.
TEST_F(FileRestoreApi, RoundTripPerFormat) {
  const Paragraphs letter = {"Sehr geehrter Herr Max Mustermann,", "bitte schreiben Sie an max@example.com.",
                             "Mit Gruss an Max Mustermann"};
  for (const Format& format : formats()) {
    SCOPED_TRACE(format.name);
    const std::string name = std::string("letter.") + format.extension;
    const Json document = upload(name, format.make(letter));
    const Json result = mark_and_anonymize(document, {{"Max Mustermann", "PERSON"}, {"max@example.com", "EMAIL"}});
    const std::string person = placeholder_of(result, "Max Mustermann");
    const std::string email = placeholder_of(result, "max@example.com");

    // The rewrite adds new words, glues the person placeholder to "s", adds a line break before
    // the e-mail and invents [PERSON_99], which is absent from the mapping.
    auto rewrite = [](const std::string& p, const std::string& e) {
      return Paragraphs{"Zusammenfassung fuer " + p + ":", p + "s Anliegen ist klar;\nAntwort bitte an " + e + ".",
                        "Offen bleibt nur [PERSON_99]."};
    };
    const std::string answer_name = std::string("answer.") + format.extension;
    const Json restored = restore_file(answer_name, format.make(rewrite(person, email)));
    // The same rewrite over the real values, built in the same format, is the text the restore
    // must produce.
    const std::string expected = text_of(format.make(rewrite("Max Mustermann", "max@example.com")), answer_name);

    // Three replacements: two of the person and one of the e-mail. The invented placeholder is
    // reported, and the answer is not the anonymized text, so no exact restore.
    EXPECT_EQ(restored["replacements_made"], 3);
    EXPECT_EQ(restored["unmatched_placeholders"], Json::array({"[PERSON_99]"}));
    EXPECT_EQ(restored["exact_restore"], false);
    // The spans are byte ranges of the answer's input_text.
    const std::string input = restored["input_text"];
    std::vector<std::string> cut;
    for (const Json& span : restored["placeholder_spans"]) {
      const std::size_t begin = span.at("begin"), end = span.at("end");
      ASSERT_LT(begin, end);
      ASSERT_LE(end, input.size());
      cut.push_back(input.substr(begin, end - begin));
    }
    // Spans follow the order of appearance and include the unmatched placeholder.
    EXPECT_EQ(cut, (std::vector<std::string>{person, person, email, "[PERSON_99]"}));
    ASSERT_TRUE(restored["download"].is_object()) << restored.dump();
    EXPECT_EQ(restored["download"]["format"], format.restored_format);
    EXPECT_EQ(restored["download"]["filename"], std::string("answer_restored.") + format.restored_format);
    const std::string file = decoded(restored["download"]["file_base64"]);
    const std::string reread = text_of(file, std::string("restored.") + format.restored_format);
    // Only in the PDF case is a layout warning expected as the first warning.
    if (std::string(format.name) == "pdf") {
      // A new PDF is set from the restored text; only its words are compared.
      EXPECT_EQ(squeezed(restored["restored_text"]), squeezed(expected));
      EXPECT_EQ(squeezed(reread), squeezed(expected));
      EXPECT_EQ(restored["warnings"][0]["code"], "PDF_LAYOUT_ADJUSTED");
    } else {
      EXPECT_EQ(restored["restored_text"], expected);
      EXPECT_EQ(reread, expected);
    }
  }
}

TEST_F(FileRestoreApi, RestoredDocxOpensAndKeepsItsStylesAndRuns) {
  const Json document = upload("letter.docx", make_docx({"Herr Max Mustermann", "Telefon"}));
  const Json result = mark_and_anonymize(document, {{"Max Mustermann", "PERSON"}});
  const std::string person = placeholder_of(result, "Max Mustermann");

  // The placeholder is split over a plain and a bold run, and a second one
  // follows a line break inside the bold run.
  const std::string answer = make_docx({"Brief an " + person + " und\n" + person});
  const Json restored = restore_file("answer.docx", answer);
  ASSERT_TRUE(restored["download"].is_object());
  const std::string file = decoded(restored["download"]["file_base64"]);

  // Both occurrences are restored across the run boundary and after the <w:br/>, and the paragraph
  // ends in a newline.
  EXPECT_EQ(text_of(file, "restored.docx"), "Brief an Max Mustermann und\nMax Mustermann\n");
  EXPECT_EQ(testing::zip_entry(file, "word/styles.xml"), kDocxStyles);
  const std::string xml = testing::zip_entry(file, "word/document.xml");
  EXPECT_NE(xml.find("<w:pStyle w:val=\"Brief\""), std::string::npos);
  EXPECT_NE(xml.find("<w:b"), std::string::npos);
  EXPECT_NE(xml.find("<w:br"), std::string::npos);
  // Neither the whole placeholder nor its head "[PER" from the plain run may remain anywhere in
  // the XML.
  EXPECT_EQ(xml.find(person), std::string::npos);
  EXPECT_EQ(xml.find("[PER"), std::string::npos);
  EXPECT_EQ(restored["warnings"], Json::array());
}

TEST_F(FileRestoreApi, ExactFileAndRefusals) {
  const Json document = upload("letter.txt", "Max Mustermann\nMAX MUSTERMANN\n");
  const Json result = mark_and_anonymize(document, {{"Max Mustermann", "PERSON"}, {"MAX MUSTERMANN", "PERSON"}});
  // The answer is the anonymized text unchanged, so the restore is exact and the download holds
  // the original bytes.
  const Json exact = restore_file("answer.txt", result["anonymized_text"]);
  EXPECT_EQ(exact["exact_restore"], true);
  EXPECT_EQ(exact["restored_text"], "Max Mustermann\nMAX MUSTERMANN\n");
  EXPECT_EQ(decoded(exact["download"]["file_base64"]), "Max Mustermann\nMAX MUSTERMANN\n");
  EXPECT_EQ(exact["input_text"], result["anonymized_text"]);
  // Each placeholder is 10 bytes long, and the two are separated by the newline at byte 10.
  EXPECT_EQ(exact["placeholder_spans"], Json::array({{{"begin", 0}, {"end", 10}}, {{"begin", 11}, {"end", 21}}}));

  // The third argument is the expected HTTP status; an .exe answer is refused with 415.
  EXPECT_EQ(restore_file("answer.exe", "MZ", 415)["error_code"], "UNSUPPORTED_FILE_TYPE");
  // The fourth argument is the bracketless field, and "maybe" is rejected as an invalid body.
  EXPECT_EQ(restore_file("answer.txt", "x", 400, "maybe")["error_code"], "INVALID_REQUEST_BODY");
  // A placeholder whose brackets went missing is restored whatever the
  // field says.
  for (const char* bracketless_field : {"true", "false"}) {
    // "PERSON_1" assumes Max Mustermann received number 1 in this project.
    const Json bracketless = restore_file("answer.txt", "Gruss an PERSON_1.", 200, bracketless_field);
    EXPECT_EQ(bracketless["restored_text"], "Gruss an Max Mustermann.") << bracketless_field;
  }
}

// RTF whose paragraphs are split like the DOCX runs, the tail in a bold
// group of its own, so a placeholder spans two groups.
std::string make_rtf_groups(const Paragraphs& paragraphs) {
  Paragraphs lines;
  for (const std::string& p : paragraphs) {
    const std::size_t cut = split_point(p);
    // The tail goes in its own {\b ...} group, so the head "[PE" and the rest of a placeholder lie
    // in different groups.
    lines.push_back(p.substr(0, cut) + "{\\b " + p.substr(cut) + "}");
  }
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 " + joined(lines, "\\par\n") + "\\par}";
}

// The ways a model rewrites a placeholder ("[PERSON_1]"), each one a
// written form that must come back as the original value.
const std::vector<std::pair<const char*, std::function<std::string(const std::string&)>>>& rewrites() {
  // For "[PERSON_1]" these give "[person_1]", "[Person_1]", "[ PERSON_1 ]", "[PERSON 1]",
  // "[PERSON-1]", "\[PERSON\_1\]", "[PERSON_001]" and "**[PERSON_1]**".
  static const std::vector<std::pair<const char*, std::function<std::string(const std::string&)>>> all = {
      {"lower case", [](std::string p) {
         for (char& c : p) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return p;
       }},
      {"title case", [](std::string p) {
         // Starting at index 2 keeps '[' and the first letter of the label as they are.
         for (std::size_t i = 2; i < p.size(); ++i) p[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
         return p;
       }},
      {"blanks inside", [](const std::string& p) { return "[ " + p.substr(1, p.size() - 2) + " ]"; }},
      {"blank for underscore", [](std::string p) { p[p.rfind('_')] = ' '; return p; }},
      {"hyphen", [](std::string p) { p[p.rfind('_')] = '-'; return p; }},
      {"markdown escapes", [](const std::string& p) {
         return "\\" + replace_all(p.substr(0, p.size() - 1), "_", "\\_") + "\\]";
       }},
      {"leading zeros", [](std::string p) { return p.insert(p.rfind('_') + 1, "00"); }},
      {"bold", [](const std::string& p) { return "**" + p + "**"; }},
  };
  return all;
}

// A written form per line; the rewrite of a bold one keeps its wrapper.
struct Answer {
  // The lines sent as the answer, and the lines they must become, index for index.
  Paragraphs written;
  Paragraphs restored;
};

// Every rewrite of a person's placeholder, a placeholder whose label the
// user renamed and one with a custom label, then placeholders the mapping
// does not hold (the same number twice, written two ways).
TEST_F(FileRestoreApi, WrittenFormsRestoreInEveryFormat) {
  const std::string letter = "Anna Meier und Jonas Berg, Az. 4 O 117-25";
  const Json document = upload("letter.txt", letter + "\n");
  // Renames Jonas Berg's PERSON label to "Klient", which the assertion below expects as
  // "[KLIENT_1]".
  put("/api/projects/default/entity-labels", {{"pii_type", "PERSON"}, {"surface", "Jonas Berg"}, {"label", "Klient"}},
      200);
  const std::size_t case_at = letter.find("4 O");
  // A manual detection from "4 O" to the end of the letter with a custom label; its underscore
  // survives into "[AKTEN_ZEICHEN_1]".
  post("/api/documents/" + std::string(document["id"]) + "/detections",
       {{"start", case_at}, {"end", letter.size()}, {"text", "4 O 117-25"}, {"pii_type", "OTHER"},
        {"custom_label", "Akten_Zeichen"}},
       201);
  const Json result = mark_and_anonymize(document, {{"Anna Meier", "PERSON"}, {"Jonas Berg", "PERSON"}});
  const std::vector<std::pair<std::string, std::string>> named = {
      {placeholder_of(result, "Anna Meier"), "Anna Meier"},
      {placeholder_of(result, "Jonas Berg"), "Jonas Berg"},
      {placeholder_of(result, "4 O 117-25"), "4 O 117-25"}};
  ASSERT_EQ(named[1].first, "[KLIENT_1]");
  ASSERT_EQ(named[2].first, "[AKTEN_ZEICHEN_1]");

  Answer answer;
  for (const auto& [placeholder, original] : named) {
    for (const auto& [how, rewrite] : rewrites()) {
      const std::string written = rewrite(placeholder);
      // Only the bold rewrite keeps its ** wrapper around the restored value.
      const bool bold = written.starts_with("**");
      answer.written.push_back(std::string(how) + ": " + written);
      answer.restored.push_back(std::string(how) + ": " + (bold ? "**" + original + "**" : original));
    }
  }
  // Number 9 is not in the mapping, written in two ways, and the escaped Klient number 7 is absent
  // too, so all three must stay as written and be reported.
  for (const std::string left : {"[PERSON_9]", "[person 9]", "\\[Klient\\_7\\]"}) {
    answer.written.push_back("offen: " + left);
    answer.restored.push_back("offen: " + left);
  }
  const Json unmatched = {"[PERSON_9]", "[person 9]", "\\[Klient\\_7\\]"};

  std::vector<Format> all = formats();
  // Extra case in which each placeholder is split across two RTF groups.
  all.push_back({"rtf split over groups", "rtf", make_rtf_groups, "rtf"});
  for (const Format& format : all) {
    SCOPED_TRACE(format.name);
    // In RTF and PDF strings a backslash is written doubled.
    const bool doubled = std::string(format.extension) == "rtf" || std::string(format.extension) == "pdf";
    auto make = [&](const Paragraphs& paragraphs) {
      Paragraphs escaped;
      // Doubling the backslashes keeps the markdown escapes literal after RTF or PDF string
      // parsing.
      for (const std::string& p : paragraphs) escaped.push_back(doubled ? replace_all(p, "\\", "\\\\") : p);
      return format.make(escaped);
    };
    const std::string answer_name = std::string("answer.") + format.extension;
    const Json restored = restore_file(answer_name, make(answer.written));
    const std::string expected = text_of(make(answer.restored), answer_name);

    // Three values times eight rewrites gives 24 replacements.
    EXPECT_EQ(restored["replacements_made"], named.size() * rewrites().size());
    EXPECT_EQ(restored["unmatched_placeholders"], unmatched);
    ASSERT_TRUE(restored["download"].is_object()) << restored.dump();
    const std::string reread =
        text_of(decoded(restored["download"]["file_base64"]), std::string("restored.") + format.restored_format);
    // The PDF branch checks only words; the layout warning that PDF output gives is not checked
    // here.
    if (std::string(format.name) == "pdf") {
      EXPECT_EQ(squeezed(restored["restored_text"]), squeezed(expected));
      EXPECT_EQ(squeezed(reread), squeezed(expected));
    } else {
      EXPECT_EQ(restored["restored_text"], expected);
      EXPECT_EQ(reread, expected);
      EXPECT_EQ(restored["warnings"], Json::array());
    }
  }
}

}  // namespace
}  // namespace veskor::backend
