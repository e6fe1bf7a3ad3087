/*
 * Tests how column headers mark the cells beneath them as personal data. type_of_column_header
 * maps a header, or a dotted path of nested records, to a type or to nothing; run_pattern_stage
 * must then report the cells under those headers in comma-, tab- and semicolon-separated tables.
 * Headers that names_reference_column marks as codes suppress findings that the cells' shape alone
 * would give. add_column_cells must add nothing for prose or for rows whose cell count differs
 * from the header's.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "detection/column_cues.hpp"
#include "detection/pattern_stage.hpp"

namespace veskor::backend::detection {
namespace {

using Findings = std::set<std::pair<std::string, std::string>>;

// Runs the whole pattern stage and keeps only findings of the given types as (type, text) pairs;
// the set drops order and repeats, so tests compare what was found, not where or how often.
Findings of_types(const std::string& text, const std::set<std::string>& types) {
  Findings found;
  for (const Detection& d : run_pattern_stage(text)) {
    if (types.count(std::string(d.pii_type))) found.emplace(std::string(d.pii_type), d.text);
  }
  return found;
}

// A person's name column maps to PERSON only when nothing else is named: company, file and user
// names map to empty, as does "his name". In paths the cases need the last segment that is not a
// number: fieldA.address.1 gives ADDRESS, 0.1 gives nothing.
TEST(DetectionColumnCues, HeadersNameTheTypeOfTheirColumn) {
  const std::pair<std::string, std::string> cases[] = {
      {"name", "PERSON"},          {"First Name", "PERSON"},  {"last_name", "PERSON"},   {"Vorname", "PERSON"},
      {"Nachname", "PERSON"},      {"customer_name", "PERSON"}, {"Kundenname", "PERSON"}, {"E-Mail", "EMAIL"},
      {"email", "EMAIL"},          {"Phone", "PHONE"},        {"Telefon", "PHONE"},      {"Address", "ADDRESS"},
      {"Anschrift", "ADDRESS"},    {"IBAN", "IBAN"},          {"City", "LOCATION"},      {"Date of birth", "DATE"},
      {"Company name", ""},        {"filename", ""},          {"Dateiname", ""},         {"Firmenname", ""},
      {"username", ""},            {"Amount", ""},            {"his name", ""},
      // Paths of nested records.
      {"fieldA.children.0.name", "PERSON"}, {"fieldA.address.1", "ADDRESS"}, {"fieldA.title", ""},
      {"0.1", ""},
  };
  for (const auto& [header, type] : cases) EXPECT_EQ(type_of_column_header(header), type) << header;
}

TEST(DetectionColumnCues, MarksTheCellsUnderTheirHeaders) {
  // The given names alone are in no sentence that makes them names.
  const std::string csv =
      "id,firstname,lastname,email,phone,amount\n"
      "1,Oscar,Tim,oscar@example.org,555-0100 ext 7,12.50\n"
      "2,Joe,\"Tom\",joe@example.org,+49 30 1234567,8.00\n"
      "\n"
      "Oscar Wilde wrote, Tim said, Joe left, and the end came.\n";
  // Oscar and Tim also stand in the prose line, so this check alone cannot show they came from the
  // table; the table_end check below ties findings to it.
  const Findings expected = {{"PERSON", "Oscar"}, {"PERSON", "Tim"}, {"PERSON", "Joe"}, {"PERSON", "Tom"}};
  const Findings people = of_types(csv, {"PERSON"});
  for (const auto& person : expected) EXPECT_TRUE(people.count(person)) << person.second;
  EXPECT_TRUE(of_types(csv, {"EMAIL"}).count({"EMAIL", "oscar@example.org"}));
  EXPECT_TRUE(of_types(csv, {"PHONE"}).count({"PHONE", "+49 30 1234567"}));
  // Amounts and ids stay untouched; after the blank line the table has ended.
  const std::size_t table_end = csv.find("\n\n");
  Findings in_table;
  for (const Detection& d : run_pattern_stage(csv)) {
    if (d.end <= table_end) in_table.emplace(std::string(d.pii_type), d.text);
  }
  // Equality, not inclusion: the id and amount cells must add nothing, the quoted "Tom" is
  // reported without its quotes and the phone cell keeps its "ext 7".
  EXPECT_EQ(in_table, (Findings{{"PERSON", "Oscar"},
                                {"PERSON", "Tim"},
                                {"PERSON", "Joe"},
                                {"PERSON", "Tom"},
                                {"EMAIL", "oscar@example.org"},
                                {"EMAIL", "joe@example.org"},
                                {"PHONE", "555-0100 ext 7"},
                                {"PHONE", "+49 30 1234567"}}));
  // The headers reach no further than the table, so the prose's "Tim said" must not become one
  // name.
  EXPECT_FALSE(of_types(csv, {"PERSON"}).count({"PERSON", "Tim said"}));

  // Tab-separated rows of a spreadsheet, German headers.
  const std::string sheet =
      "Vorname\tNachname\tAnschrift\tIBAN\n"
      "Uwe\tKrah\tLindenallee 14, 50668 Köln\tDE89 3704 0044 0532 0130 00\n";
  // Tabs separate the cells, so the comma inside the address cell stays part of one address.
  const Findings found = of_types(sheet, {"PERSON", "ADDRESS", "IBAN"});
  EXPECT_TRUE(found.count({"PERSON", "Uwe"}));
  EXPECT_TRUE(found.count({"PERSON", "Krah"}));
  EXPECT_TRUE(found.count({"ADDRESS", "Lindenallee 14, 50668 Köln"}));
  EXPECT_TRUE(found.count({"IBAN", "DE89 3704 0044 0532 0130 00"}));
}

TEST(DetectionColumnCues, NestedRecordPathsAsHeaders) {
  // Columns of records flattened from nested data, with blanks after the commas.
  const std::string csv =
      "fieldA.title, fieldA.children.0.name, fieldA.children.0.id,fieldA.children.1.name, "
      "fieldA.children.1.employee.0.name,fieldA.children.1.employee.1.name, fieldA.address.0,fieldA.address.1, "
      "description\n"
      "Food Factory, Oscar, 0023, Tikka, Tim, Joe, 3 Lame Road, Grantstown, A fresh new food factory\n"
      "Kindom Garden, Ceil, 54, Pillow, Amst, Tom, 24 Shaker Street, HelloTown, Awesome castle\n";
  const Findings people = of_types(csv, {"PERSON"});
  const Findings expected = {{"PERSON", "Oscar"}, {"PERSON", "Tikka"}, {"PERSON", "Tim"},  {"PERSON", "Joe"},
                             {"PERSON", "Ceil"},  {"PERSON", "Pillow"}, {"PERSON", "Amst"}, {"PERSON", "Tom"}};
  // Exact set: the id cells 0023 and 54, the title and the description columns give no people,
  // though the headers carry blanks after their commas.
  EXPECT_EQ(people, expected);
  EXPECT_TRUE(of_types(csv, {"ADDRESS"}).count({"ADDRESS", "3 Lame Road"}));
}

TEST(DetectionColumnCues, ArticleAndOrderColumnsHoldCodesNoPersonalNumbers) {
  const std::pair<std::string, bool> headers[] = {
      {"Artikelnummer", true}, {"Art.-Nr.", true},    {"Artikel", true},       {"SKU", true},
      {"Product code", true},  {"Order ID", true},    {"Bestell-Nr", true},    {"Gutscheincode", true},
      {"part_number", true},   {"Seriennummer", true}, {"Teilenummer", true},  {"EAN-Code", true},  {"Name", false},
      {"Katalognummer", true}, {"Catalog No.", true},  {"Katalog-Nr.", true},
      {"Kundennummer", false}, {"SSN", false},        {"Versicherungsnummer", false}, {"Betrag", false},
  };
  // Article, order, serial and catalogue headers name code columns; customer and insurance
  // numbers, SSN and amounts do not.
  for (const auto& [header, reference] : headers) EXPECT_EQ(names_reference_column(header), reference) << header;

  // Codes shaped like insurance, social security and phone numbers under
  // such headers; the same shapes in a personal column and in prose stay.
  const std::string csv =
      "Artikelnummer;Bezeichnung;Menge\n"
      "AB123456C;Kugellager;4\n"
      "512-34-8876;Dichtung;10\n"
      "\n"
      "SKU,Product,Price\n"
      "JG 10 37 28 A,Pump,49.00\n";
  // Each blank-line-separated table has its own header, and both are code columns, so none of
  // these shapes may be reported.
  EXPECT_EQ(of_types(csv, {"SSN", "ID_CARD", "PHONE", "BANK_ACCOUNT"}), Findings{});
  const std::string personal =
      "Name;SSN\n"
      "Tim;512-34-8876\n"
      "\n"
      "Die Nummer AB123456C gehört zu keinem Artikel.\n";
  // The same SSN shape under an SSN header is found, and AB123456C in prose, under no table, is
  // still reported as SSN.
  EXPECT_EQ(of_types(personal, {"SSN"}), (Findings{{"SSN", "512-34-8876"}, {"SSN", "AB123456C"}}));
}

TEST(DetectionColumnCues, ProseAndOtherTablesMarkNothing) {
  const std::string texts[] = {
      // Commas in prose, a "name" among them.
      "We met, name tags on, and left.\nThey came, sat down, and left.\n",
      // A table without personal columns.
      "product,amount,price\nChair,2,49.00\nTable,1,199.00\n",
      // A header whose rows have another number of cells.
      "name,email\nthe list follows below, in the order received, with notes\n",
  };
  for (const std::string& text : texts) {
    std::vector<Candidate> cells;
    // Cells are collected into an empty vector, which must stay empty; the last text has two
    // header cells but three in its row.
    add_column_cells(text, cells);
    EXPECT_TRUE(cells.empty()) << text;
  }
}

}  // namespace
}  // namespace veskor::backend::detection
