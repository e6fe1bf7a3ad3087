/*
 * Finds delimited tables in plain text and turns their cells into findings. add_column_cells reads
 * the text line by line and carries one optional Table between lines. header_row decides whether a
 * line starts a table; it fixes the delimiter and the cell count, and it uses
 * type_of_column_header and names_reference_column to map columns to a type or to a reference
 * code. Each later line with the same cell count is a data row: each typed cell that passes fits
 * becomes a Candidate, and each non-empty reference cell becomes a ByteSpan. A row with another
 * cell count ends the table, and that same line is then tried as a new header.
 */
#include "detection/column_cues.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace veskor::backend::detection {

namespace {

// Byte offsets into the whole text, not into the line, as a half-open range; the spans pushed from
// them can therefore point straight into the text.
struct Cell {
  std::size_t begin = 0;  // the value without blanks and quotes around it
  std::size_t end = 0;
};

// Lines longer than this are prose or data, no header row.
constexpr std::size_t kLongestHeaderLine = 4000;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The cells of one line split at `delimiter`; a cell in double quotes may
// hold the delimiter.
std::vector<Cell> cells_of(std::string_view text, std::size_t begin, std::size_t end, char delimiter) {
  // Only spaces are skipped before the quote test, and any other blank counts as part of the value
  // start. A quoted value ends at the next quote within the line, or at the line's end if there is
  // none, and the cell then runs on to the next delimiter, so bytes between the closing quote and
  // the delimiter are dropped. Example: `"a,b", c` split at ',' gives "a,b" and "c".
  std::vector<Cell> cells;
  std::size_t at = begin;
  while (true) {
    std::size_t cell_end = at;
    std::size_t value_begin = at;
    std::size_t value_end = at;
    while (value_begin < end && text[value_begin] == ' ') ++value_begin;
    if (value_begin < end && text[value_begin] == '"') {
      const std::size_t close = text.find('"', value_begin + 1);
      value_end = close == std::string_view::npos || close >= end ? end : close;
      ++value_begin;
      cell_end = text.find(delimiter, value_end);
      if (cell_end == std::string_view::npos || cell_end > end) cell_end = end;
    } else {
      cell_end = text.find(delimiter, at);
      if (cell_end == std::string_view::npos || cell_end > end) cell_end = end;
      value_end = cell_end;
    }
    while (value_end > value_begin && is_blank(text[value_end - 1])) --value_end;
    while (value_begin < value_end && is_blank(text[value_begin])) ++value_begin;
    cells.push_back(Cell{value_begin, value_end});
    // A trailing delimiter still yields a last, empty cell: "a,b," gives three cells. An empty
    // line gives one empty cell.
    if (cell_end >= end) break;
    at = cell_end + 1;
  }
  return cells;
}

// The header folded: lower case ASCII, "_", "-", "." and blanks as one blank.
std::string folded(std::string_view header) {
  std::string out;
  for (const char c : header) {
    const bool gap = c == '_' || c == '-' || c == '.' || c == ' ' || c == '\t' || c == '/';
    if (gap) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct Header {
  std::string_view name;
  std::string_view type;
};

// Names are compared with the folded header, so they are written in folded form; the scan is
// linear and the first equal name wins.
constexpr std::array<Header, 75> kHeaders = {{
    {"name", "PERSON"}, {"full name", "PERSON"}, {"fullname", "PERSON"}, {"first name", "PERSON"},
    {"firstname", "PERSON"}, {"given name", "PERSON"}, {"givenname", "PERSON"}, {"last name", "PERSON"},
    {"lastname", "PERSON"}, {"surname", "PERSON"}, {"family name", "PERSON"}, {"middle name", "PERSON"},
    {"contact", "PERSON"}, {"contact person", "PERSON"}, {"account holder", "PERSON"}, {"vorname", "PERSON"},
    {"nachname", "PERSON"}, {"familienname", "PERSON"}, {"zuname", "PERSON"}, {"vor und nachname", "PERSON"},
    {"ansprechpartner", "PERSON"}, {"kontoinhaber", "PERSON"}, {"geburtsname", "PERSON"},
    {"email", "EMAIL"}, {"e mail", "EMAIL"}, {"mail", "EMAIL"}, {"email address", "EMAIL"},
    {"e mail adresse", "EMAIL"}, {"emailadresse", "EMAIL"},
    {"phone", "PHONE"}, {"phone number", "PHONE"}, {"telephone", "PHONE"}, {"tel", "PHONE"}, {"mobile", "PHONE"},
    {"cell", "PHONE"}, {"fax", "PHONE"}, {"telefon", "PHONE"}, {"telefonnummer", "PHONE"}, {"mobil", "PHONE"},
    {"handy", "PHONE"}, {"mobilnummer", "PHONE"},
    {"address", "ADDRESS"}, {"street", "ADDRESS"}, {"street address", "ADDRESS"}, {"postal address", "ADDRESS"},
    {"home address", "ADDRESS"}, {"adresse", "ADDRESS"}, {"anschrift", "ADDRESS"}, {"straße", "ADDRESS"},
    {"strasse", "ADDRESS"}, {"wohnadresse", "ADDRESS"},
    {"city", "LOCATION"}, {"town", "LOCATION"}, {"ort", "LOCATION"}, {"wohnort", "LOCATION"}, {"stadt", "LOCATION"},
    {"iban", "IBAN"},
    {"date of birth", "DATE"}, {"birth date", "DATE"}, {"birthday", "DATE"}, {"dob", "DATE"},
    {"geburtsdatum", "DATE"},
    {"ssn", "SSN"}, {"social security number", "SSN"}, {"national insurance number", "SSN"},
    {"sozialversicherungsnummer", "SSN"}, {"rentenversicherungsnummer", "SSN"}, {"versicherungsnummer", "SSN"},
    {"tax id", "TAX_ID"}, {"steuer id", "TAX_ID"}, {"steuernummer", "TAX_ID"}, {"steuerid", "TAX_ID"},
    {"company", "ORGANIZATION"}, {"firma", "ORGANIZATION"}, {"employer", "ORGANIZATION"},
}};

// Whose name a header ending in "name" names ("Customer name", "author_name",
// "Kundenname"); other such headers ("Company name", "Dateiname") name no person.
constexpr std::array<std::string_view, 26> kPersonsNameOf = {
    "customer", "client", "patient", "employee", "author", "contact", "member", "student", "person", "owner",
    "tenant", "applicant", "holder", "recipient", "sender", "nick", "maiden", "birth", "kunden", "patienten",
    "mitarbeiter", "mandanten", "geburts", "mädchen", "ruf", "spitz"};

bool has_digit(std::string_view s) { return std::any_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); }
// Any byte with the high bit set counts as a letter, so umlauts and other UTF-8 text pass.
bool has_letter(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c & 0x80); });
}

// Whether a cell's value can be of the column's type at all.
bool fits(std::string_view value, std::string_view type) {
  // Values that are empty or longer than 200 bytes never fit. Person and location values need a
  // letter, no digit and no '@'; organizations may hold digits. Other types only count digits: for
  // example, "12.03.1985" has 8 digits and so fits a date column, while "n/a" never fits PHONE.
  if (value.empty() || value.size() > 200) return false;
  const auto digits = std::count_if(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (type == "PERSON" || type == "LOCATION" || type == "ORGANIZATION") {
    return has_letter(value) && (type == "ORGANIZATION" || !has_digit(value)) && value.find('@') == std::string_view::npos;
  }
  if (type == "EMAIL") return value.find('@') != std::string_view::npos;
  if (type == "PHONE") return digits >= 6;
  if (type == "IBAN") return digits >= 10;
  if (type == "ADDRESS") return has_letter(value);
  return digits >= 4;  // dates and numbers
}

// What a reference column's header calls the thing numbered, folded; the
// header is that alone or with a number word after it ("Artikelnummer",
// "Art.-Nr.", "part number", "Order ID", "Gutscheincode").
constexpr std::array<std::string_view, 55> kReferenceThings = {
    "artikel", "art", "article", "produkt", "product", "item", "teile", "teil", "ersatzteil", "ersatzteile",
    "katalog", "catalog", "catalogue",
    "part", "spare part", "sku", "ean", "gtin", "upc", "isbn", "bestell", "bestellung", "order", "auftrag",
    "auftrags", "rechnung", "rechnungs", "invoice", "gutschein", "voucher", "coupon", "promo", "rabatt",
    "serien", "serial", "modell", "model", "los", "lot", "charge", "chargen", "batch", "sach", "material",
    "waren", "lieferschein", "liefer", "tracking", "sendungs", "bar", "ref", "referenz", "reference", "ticket",
    "gutscheine"};
// Suffixes that names_reference_column strips before it looks up what is left.
constexpr std::array<std::string_view, 7> kNumberWords = {"nummer", "number", "nr", "no", "num", "id", "code"};

bool is_reference_thing(std::string_view name) {
  return std::find(kReferenceThings.begin(), kReferenceThings.end(), name) != kReferenceThings.end();
}

// A data row must have exactly `columns` cells. A column's type is taken only if the header names
// one, and a header counts as a reference only if it names no type.
struct Table {
  char delimiter = 0;
  std::size_t columns = 0;
  std::vector<std::pair<std::size_t, std::string_view>> typed;  // column, type
  std::vector<std::size_t> references;                          // columns of article or order codes
};

// The table a header row starts, if the line is one: two cells or more, at
// least one naming a type, none longer than a header.
std::optional<Table> header_row(std::string_view text, std::size_t begin, std::size_t end) {
  if (end - begin > kLongestHeaderLine) return std::nullopt;
  const std::string_view line = text.substr(begin, end - begin);
  // The first delimiter found in the line decides, and later ones are tried only if splitting
  // gives fewer than two cells (the delimiter occurs only inside quotes). Example: `Name;Notes,
  // misc` is split at ';'.
  for (const char delimiter : {'\t', ';', ','}) {
    if (line.find(delimiter) == std::string_view::npos) continue;
    const std::vector<Cell> cells = cells_of(text, begin, end, delimiter);
    if (cells.size() < 2) continue;
    Table table{delimiter, cells.size(), {}, {}};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const std::string_view header = text.substr(cells[i].begin, cells[i].end - cells[i].begin);
      // A single cell longer than 40 bytes or holding more than three spaces rejects the whole
      // line, so a sentence with commas in it is not taken as a header.
      if (header.size() > 40 || std::count(header.begin(), header.end(), ' ') > 3) return std::nullopt;
      const std::string_view type = type_of_column_header(header);
      if (!type.empty()) table.typed.emplace_back(i, type);
      else if (names_reference_column(header)) table.references.push_back(i);
    }
    if (!table.typed.empty() || !table.references.empty()) return table;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// The empty view returned at the end means the header names no type, and callers test for it with
// empty().
std::string_view type_of_column_header(std::string_view header) {
  // A path of a nested record ("fieldA.children.0.name", "contact.address.1"):
  // its last part that is no index.
  if (header.find('.') != std::string_view::npos && header.find(' ') == std::string_view::npos) {
    // Example: in "contact.address.1" the last part "1" is all digits, so it is dropped and
    // "address" is looked up again by recursion, which gives ADDRESS. Headers with a blank, such
    // as "Art. Nr", skip this step. If every part is digits, the folded whole header is looked up
    // instead.
    std::string_view rest = header;
    while (!rest.empty()) {
      const std::size_t dot = rest.rfind('.');
      const std::string_view part = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
      if (!part.empty() && part.find_first_not_of("0123456789") != std::string_view::npos) {
        if (part.size() < header.size()) return type_of_column_header(part);
        break;
      }
      if (dot == std::string_view::npos) break;
      rest = rest.substr(0, dot);
    }
  }
  const std::string name = folded(header);
  for (const Header& known : kHeaders) {
    if (known.name == name) return known.type;
  }
  // Example: "Customer Name" folds to "customer name" and matches " name" with "customer";
  // "Kundenname" matches "name" with "kunden". The size check keeps a bare "name" out, and that
  // one is found in kHeaders anyway. "Company name" leaves "company", which is not listed, so it
  // gives no type.
  for (const std::string_view ending : {" name", "name"}) {
    if (name.size() <= ending.size() || !name.ends_with(ending)) continue;
    const std::string_view before = std::string_view(name).substr(0, name.size() - ending.size());
    for (const std::string_view whose : kPersonsNameOf) {
      if (before == whose) return "PERSON";
    }
  }
  return {};
}

// Example: "Art.-Nr." folds to "art nr"; stripping "nr" leaves "art " and then "art", which is
// listed. "Order ID" gives "order" and "Gutscheincode" gives "gutschein". A name can also match
// directly, without a number word, as "sku" does.
bool names_reference_column(std::string_view header) {
  const std::string name = folded(header);
  if (is_reference_thing(name)) return true;
  for (const std::string_view number : kNumberWords) {
    if (name.size() <= number.size() || !name.ends_with(number)) continue;
    std::string_view thing = std::string_view(name).substr(0, name.size() - number.size());
    if (thing.ends_with(' ')) thing.remove_suffix(1);
    if (is_reference_thing(thing)) return true;
  }
  return false;
}

// An exact string compare against a fixed list of type names; any other type, PERSON for one, is
// never ruled out.
bool ruled_out_in_reference_cell(std::string_view type) {
  for (const std::string_view number : {"SSN", "ID_CARD", "BANK_ACCOUNT", "TAX_ID", "PHONE", "CREDIT_CARD", "VIN",
                                        "LICENSE_PLATE", "CASE_NUMBER", "COMPANY_REG"}) {
    if (type == number) return true;
  }
  return false;
}

// Collects the reference cells only to throw them away.
void add_column_cells(std::string_view text, std::vector<Candidate>& found) {
  std::vector<ByteSpan> reference_cells;
  add_column_cells(text, found, reference_cells);
}

void add_column_cells(std::string_view text, std::vector<Candidate>& found, std::vector<ByteSpan>& reference_cells) {
  std::optional<Table> table;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    // A trailing carriage return is cut off before any cell is split, so CRLF files give the same
    // cells as LF files.
    std::size_t content_end = end;
    while (content_end > begin && text[content_end - 1] == '\r') --content_end;
    if (table) {
      // A line that is empty or lacks the delimiter gives no cells, and since a table has at least
      // two columns this ends it; a blank line therefore closes a table.
      const std::vector<Cell> cells = content_end > begin && text.substr(begin, content_end - begin).find(table->delimiter) != std::string_view::npos
                                          ? cells_of(text, begin, content_end, table->delimiter)
                                          : std::vector<Cell>{};
      if (cells.size() == table->columns) {
        for (const auto& [column, type] : table->typed) {
          const Cell& cell = cells[column];
          const std::string_view value = text.substr(cell.begin, cell.end - cell.begin);
          // Every typed cell that fits gets the same confidence of 0.8, whatever its type.
          if (fits(value, type)) found.push_back(Candidate{ByteSpan{cell.begin, cell.end}, type, 0.8});
        }
        for (const std::size_t column : table->references) {
          const Cell& cell = cells[column];
          if (cell.end > cell.begin) reference_cells.push_back(ByteSpan{cell.begin, cell.end});
        }
      } else {
        table.reset();
      }
    }
    // A line that ends a table may start the next one.
    if (!table) table = header_row(text, begin, content_end);
    begin = end + 1;
  }
}

}  // namespace veskor::backend::detection
