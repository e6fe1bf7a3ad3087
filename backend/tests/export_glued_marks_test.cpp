// A confirmed name that stands elsewhere with a digit, mark or symbol glued
// to it ("Vahid Foroutan1*", "Müller²", "Schmidt®") is replaced there too, in
// every export format, and the export check flags any such place left in a
// file. A name inside a longer word ("Anna" in "Annabelle") is not the name.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/pdf/writer.hpp"
#include "support/export_leak_rows.hpp"
#include "support/shared_documents.hpp"

namespace veskor::backend::api {
namespace {

using namespace leaks;

struct Glued {
  std::string value;  // marked by hand where it stands alone
  std::string glued;  // how it stands in the author line
};

const std::vector<Glued> kGlued = {
    {"Vahid Foroutan", "Vahid Foroutan1*"}, {"M\u00fcller", "M\u00fcller\u00b2"},
    {"Schmidt", "Schmidt\u00ae"},           {"Weber", "Weber\u2020"},
    {"Nowak", "\u00b9Nowak"},                {"Lee", "Lee_3"},
    {"Schulz", "Schulz\u2122"},
};

// The author line holds the glued form first; the contact line the value on
// its own, which is where it is marked (its second place).
std::vector<std::string> lines_of(const Glued& g) {
  return {"Autoren: " + g.glued + ", Ratul Majumdar", "Kontakt: " + g.value + "."};
}

std::string joined(const std::vector<std::string>& lines, const std::string& separator) {
  std::string out;
  for (const std::string& line : lines) out += line + separator;
  return out;
}

// UTF-8 text as RTF source: everything outside ASCII as a Unicode escape.
std::string rtf_text(const std::string& text) {
  std::string out;
  for (const gchar* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c < 0x80) out += static_cast<char>(c);
    else out += "\\u" + std::to_string(static_cast<int>(c)) + "?";
  }
  return out;
}

Row row_for(const Glued& g, const std::string& format) {
  const auto lines = lines_of(g);
  Row row;
  row.name = format + ": " + g.glued;
  row.format = format;
  row.value = g.value;
  row.mark = 1;
  if (format == "txt") {
    row.filename = "autoren.txt";
    row.mime = "text/plain";
    row.bytes = joined(lines, "\n");
  } else if (format == "csv") {
    row.filename = "autoren.csv";
    row.mime = "text/csv";
    row.bytes = "Zeile\n" + joined(lines, "\n");
  } else if (format == "docx") {
    row.filename = "autoren.docx";
    row.mime = kDocxMime;
    row.bytes = docx(para(lines[0]) + para(lines[1]));
  } else if (format == "odt") {
    row.filename = "autoren.odt";
    row.mime = kOdtMime;
    row.bytes = odt("<text:p>" + lines[0] + "</text:p><text:p>" + lines[1] + "</text:p>");
  } else if (format == "xlsx") {
    row.filename = "autoren.xlsx";
    row.mime = kXlsxMime;
    row.bytes = xlsx(lines);
  } else if (format == "rtf") {
    row.filename = "autoren.rtf";
    row.mime = "application/rtf";
    row.bytes = "{\\rtf1\\ansi " + rtf_text(lines[0]) + "\\par " + rtf_text(lines[1]) + "\\par}";
  } else if (format == "eml") {
    row.filename = "autoren.eml";
    row.mime = "message/rfc822";
    row.bytes = eml("Subject: Autoren\r\n", "Content-Type: text/plain; charset=utf-8\r\n\r\n" + joined(lines, "\r\n"));
  } else if (format == "pdf") {
    row.filename = "autoren.pdf";
    row.mime = "application/pdf";
    row.bytes = exporting::pdf_from_text(joined(lines, "\n"));
  }
  return row;
}

TEST_F(ExportLeaks, ANameWithADigitMarkOrSymbolGluedToItIsReplacedInEveryFormat) {
  for (const std::string format : {"txt", "csv", "docx", "odt", "xlsx", "rtf", "eml", "pdf"}) {
    for (const Glued& g : kGlued) check(row_for(g, format));
  }
}

// The real paper whose author line glues affiliation marks to the names: its
// contact line names the first author, whose place in the author line goes
// as well.
TEST_F(ExportLeaks, TheAuthorLineOfARealPaperLosesTheConfirmedName) {
  const auto path = testing::shared_documents_dir() / "pdf" / "testJournalParser.pdf";
  ASSERT_TRUE(std::filesystem::exists(path)) << "shared documents missing: " << path;
  Row row{"pdf: testJournalParser", "testJournalParser.pdf", "application/pdf", testing::file_bytes(path), "pdf",
          "Vahid Foroutan", 1};
  const std::string id = anonymized_row(row);
  const Json result = body_of(get("/api/documents/" + id + "/anonymized"), 200);
  const std::string text = result["anonymized_text"];
  EXPECT_EQ(text.find("Foroutan1"), std::string::npos);
  EXPECT_NE(text.find("1*, Ratul Majumdar1"), std::string::npos) << "the marks stay, the name goes";
  for (const std::string format : {"pdf", "txt"}) {
    row.format = format;
    SCOPED_TRACE(format);
    const Json quality = body_of(get("/api/documents/" + id + "/export-quality?format=" + format), 200);
    if (format == "pdf") {
      // The paper's pages come through with their pictures, which the check
      // names for the user to look at; nothing else is left unresolved.
      EXPECT_EQ(quality["status"], "unverified") << quality.dump();
      ASSERT_TRUE(quality["unresolved_surfaces"].is_array()) << quality.dump();
      EXPECT_EQ(quality["unresolved_surfaces"].size(), 9u) << quality.dump();
      for (const auto& part : quality["unresolved_surfaces"]) {
        EXPECT_NE(part.get<std::string>().find(" picture "), std::string::npos) << part;
      }
    } else {
      EXPECT_EQ(quality["status"], "verified") << quality.dump();
    }
    const auto res = get("/api/documents/" + id + "/export?format=" + format + "&confirm_unverified=true");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(readable_bytes(res->body, format).find("vahid foroutan"), std::string::npos);
  }
}

// The check reads a file that still holds the value, with whatever but a
// letter glued to it, as unverified; a longer word is not the value.
TEST(ExportCheck, AValueWithAnythingButALetterGluedToItIsFound) {
  struct Case {
    std::string file;
    bool verified;
  };
  const std::vector<Case> cases = {
      {"Autoren: Max Mustermann1*, Ratul Majumdar", false},
      {"Autoren: Max Mustermann\u00b2", false},
      {"Autoren: Max Mustermann\u00ae", false},
      {"Autoren: Max Mustermann_2", false},
      {"Autoren: Max Mustermann\u2122", false},  // not the letters "TM"
      {"Autoren: \uff2d\uff41\uff58 Mustermann", false},  // full-width letters are letters
      {"Autoren: \u00b9Max Mustermann", false},
      {"Autoren: 3Max Mustermann", false},
      {"Autoren: Max Mustermanns Akte", true},
      {"Autoren: Maxi Mustermann", true},
      {"Autoren: [PERSON_1]1*", true},
  };
  for (const Case& c : cases) {
    exporting::ExportSource source;
    source.anonymized_text = "Autoren: [PERSON_1]";
    source.confirmed_originals = {kName};
    exporting::ExportedFile file;
    file.bytes = c.file;
    for (const auto format : {exporting::ExportFormat::Txt, exporting::ExportFormat::Rtf}) {
      if (format == exporting::ExportFormat::Rtf) file.bytes = "{\\rtf1\\ansi " + rtf_text(c.file) + "}";
      EXPECT_EQ(exporting::check_export(source, format, file).verified(), c.verified) << c.file;
    }
  }
}

}  // namespace
}  // namespace veskor::backend::api
