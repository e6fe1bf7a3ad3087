#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veskor::backend::extraction {

// How a workbook's parts and cells read as text, shared by text extraction
// and the export that writes a workbook back. Elements and attributes are
// matched by their local names, so a workbook written with a namespace
// prefix ("x:c") or in the strict dialect reads the same.

// The part a workbook relationship's target names ("xl/..." unless absolute).
std::string workbook_part_path(const std::string& target);

// The text of a rich or plain string item, without phonetic runs.
std::string string_item_text(const pugi::xml_node& item);

// Zero-based column of a cell reference such as "AB12"; nullopt when absent or odd.
std::optional<std::size_t> column_of(const char* reference);

// The text with line breaks and tabs as spaces, so it keeps to its cell.
std::string one_line(std::string text);

// Which cell formats show a date or time, read from the workbook's styles
// part, and the workbook's date system.
class DateFormats {
 public:
  DateFormats() = default;
  DateFormats(const pugi::xml_node& styles_root, bool date1904);
  bool is_date(std::size_t style_index) const;
  bool date1904() const { return date1904_; }

 private:
  std::vector<bool> date_styles_;
  bool date1904_ = false;
};

// Whether a workbook part (workbook.xml) uses the 1904 date system.
bool uses_1904_dates(const pugi::xml_node& workbook_root);

// A date serial number as "YYYY-MM-DD", with " HH:MM:SS" when it holds a
// time of day, or only the time below one day; nothing when out of range.
std::optional<std::string> date_text(double serial, bool date1904);

// The value a cell shows: its shared string, inline string, TRUE/FALSE, a
// date when its format is one, or the raw value; nothing when it refers to a
// shared string that is not there.
std::optional<std::string> cell_text(const pugi::xml_node& cell, const std::vector<std::string>& shared,
                                     const DateFormats& dates = {});

// Text of a workbook beside its cells: headers and footers of a sheet, the
// comments and the text boxes. One entry is either a text node whose value
// is text or the end of a line.
struct SideText {
  pugi::xml_node node;  // empty: end of a line
};
void side_text(const pugi::xml_node& root, std::vector<SideText>& out);

// The comment and drawing parts of a workbook, in natural order.
std::vector<std::string> workbook_side_parts(const std::vector<std::string>& names);

}  // namespace veskor::backend::extraction
