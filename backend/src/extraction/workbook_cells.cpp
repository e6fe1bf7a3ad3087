/*
 * Helpers that turn the cells and side parts of an XLSX workbook into text: part paths,
 * shared-string items, column letters and cell values, with numbers in date styles written as
 * dates. DateFormats is built once from the styles part and records, for each cell style index,
 * whether its number format shows a date. cell_text consults it together with the workbook's 1900
 * or 1904 date system. side_text flattens header, footer, comment and drawing XML into a list
 * where empty entries mark line breaks, and workbook_side_parts decides the order in which those
 * parts are read.
 */
#include "extraction/workbook_cells.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extraction/office_parts.hpp"

namespace veskor::backend::extraction {
namespace {

constexpr std::size_t kMaxColumn = 16384;  // XFD, the widest sheet a workbook may have

bool is_text_node(const pugi::xml_node& node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Built-in number formats that show a date or a time.
bool builtin_date_format(unsigned id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code shows a date when a date or time letter stands outside its
// quoted text, escapes and bracketed colours or conditions.
bool date_format_code(std::string_view code) {
  // Examples: "yyyy-mm-dd" and "[h]:mm" count as dates, while "0.00", "[Red]0" and "\"days\" 0" do
  // not, because their letters sit in brackets or quotes. A backslash, underscore or asterisk
  // skips the character after it.
  bool quoted = false;
  bool bracket = false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (quoted) { quoted = c != '"'; continue; }
    if (bracket) {
      // [h], [mm], [ss]: elapsed time
      if (c == ']') bracket = false;
      else if (std::strchr("hHmMsS", c) && i > 0 && code[i - 1] == '[') return true;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '[') bracket = true;
    else if (c == '\\' || c == '_' || c == '*') ++i;
    else if (std::strchr("dDmMyYhHsS", c)) return true;
  }
  return false;
}

// Shorter names sort first, so "comments2.xml" comes before "comments10.xml"; names of equal
// length compare as plain strings.
bool natural_less(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

std::string workbook_part_path(const std::string& target) {
  // Example: "/xl/worksheets/sheet1.xml" only loses its leading slash, while
  // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
  if (!target.empty() && target.front() == '/') return target.substr(1);
  return "xl/" + target;
}

std::string string_item_text(const pugi::xml_node& item) {
  std::string text;
  // Direct t children and the t of each r run are joined; any other child, such as a phonetic rPh,
  // adds nothing.
  for (pugi::xml_node child : item.children()) {
    if (local_name(child) == "t") {
      text += child.text().get();
    } else if (local_name(child) == "r") {
      text += child_local(child, "t").text().get();
    }
  }
  return text;
}

std::optional<std::size_t> column_of(const char* reference) {
  std::size_t column = 0;
  std::size_t letters = 0;
  // Only upper-case letters count. Example: "C5" gives 2 and "AA1" gives 26 (27 minus one), while
  // a reference with no letters or a column past XFD gives nullopt.
  for (const char* p = reference; *p >= 'A' && *p <= 'Z'; ++p, ++letters) {
    column = column * 26 + static_cast<std::size_t>(*p - 'A' + 1);
    if (column > kMaxColumn) return std::nullopt;
  }
  if (letters == 0) return std::nullopt;
  return column - 1;
}

std::string one_line(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

DateFormats::DateFormats(const pugi::xml_node& styles_root, bool date1904) : date1904_(date1904) {
  std::vector<unsigned> custom_dates;
  // Custom formats whose code shows a date are collected first. Then each cellXfs entry, in order,
  // gets one flag, so a cell's s attribute indexes date_styles_ directly.
  for (pugi::xml_node format : children_local(child_local(styles_root, "numFmts"), "numFmt")) {
    if (date_format_code(attribute_local(format, "formatCode").value())) {
      custom_dates.push_back(attribute_local(format, "numFmtId").as_uint());
    }
  }
  for (pugi::xml_node xf : children_local(child_local(styles_root, "cellXfs"), "xf")) {
    const unsigned id = attribute_local(xf, "numFmtId").as_uint();
    date_styles_.push_back(builtin_date_format(id) ||
                           std::find(custom_dates.begin(), custom_dates.end(), id) != custom_dates.end());
  }
}

bool DateFormats::is_date(std::size_t style_index) const {
  // A style index beyond the cellXfs entries is never a date.
  return style_index < date_styles_.size() && date_styles_[style_index];
}

bool uses_1904_dates(const pugi::xml_node& workbook_root) {
  return attribute_local(child_local(workbook_root, "workbookPr"), "date1904").as_bool();
}

std::optional<std::string> date_text(double serial, bool date1904) {
  if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) return std::nullopt;  // up to 9999-12-31
  double days = std::floor(serial);
  // The fraction becomes whole seconds, and rounding up to a full day moves on to the next date.
  // Example: in the 1900 system, 0.999999999 gives "1900-01-01" with no time.
  long seconds = std::lround((serial - days) * 86400.0);
  if (seconds >= 86400) { days += 1; seconds -= 86400; }
  char time[16];
  std::snprintf(time, sizeof time, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  // In the 1900 system a serial below 1 is a time alone: 0.5 gives "12:00:00". In the 1904 system
  // the same serial gives "1904-01-01 12:00:00".
  if (days < 1 && !date1904) return std::string(time);
  // The 1900 system counts a 29 February 1900 that never was.
  GDate* date = date1904 ? g_date_new_dmy(1, G_DATE_JANUARY, 1904) : g_date_new_dmy(31, G_DATE_DECEMBER, 1899);
  long add = static_cast<long>(days);
  // Example: serial 61 adds 60 days to 1899-12-31 and gives 1900-03-01. Serial 60, the day that
  // never was, gives 1900-02-28, the same as serial 59.
  if (!date1904 && add >= 60) add -= 1;
  g_date_add_days(date, static_cast<guint>(add));
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", g_date_get_year(date), g_date_get_month(date),
                g_date_get_day(date));
  g_date_free(date);
  std::string out = text;
  // At exactly midnight the time is left off.
  if (seconds > 0) out += std::string(" ") + time;
  return out;
}

std::optional<std::string> cell_text(const pugi::xml_node& cell, const std::vector<std::string>& shared,
                                     const DateFormats& dates) {
  const std::string type = attribute_local(cell, "t").value();
  const pugi::xml_node value = child_local(cell, "v");
  if (type == "s") {
    // A missing or unparsable index reads as the largest value and so fails the range check.
    const unsigned long long index = value.text().as_ullong(~0ull);
    if (index >= shared.size()) return std::nullopt;
    return shared[index];
  }
  if (type == "inlineStr") return string_item_text(child_local(cell, "is"));
  if (type == "b") return value.text().as_int() ? "TRUE" : "FALSE";
  const char* raw = value.text().get();
  // Only untyped or "n" cells in a date style, whose value parses completely, become dates.
  // Everything else, including serials out of range, keeps its raw text, which is empty when there
  // is no v.
  if ((type.empty() || type == "n") && *raw && dates.is_date(attribute_local(cell, "s").as_uint())) {
    char* end = nullptr;
    const double serial = std::strtod(raw, &end);
    if (end && *end == '\0') {
      if (auto text = date_text(serial, dates.date1904())) return text;
    }
  }
  return std::string(raw);
}

void side_text(const pugi::xml_node& root, std::vector<SideText>& out) {
  static constexpr std::array<std::string_view, 6> kHeaderFooter{"oddHeader", "oddFooter", "evenHeader",
                                                                 "evenFooter", "firstHeader", "firstFooter"};
  for (pugi::xml_node child : root.children()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = local_name(child);
    if (name == "rPh" || name == "sheetData") continue;  // phonetic runs; cells are read apart
    // A t element or a header/footer element contributes its text nodes. A header/footer element
    // ends with a break and a t does not, so the runs of one text join together.
    if (name == "t" ||
        std::find(kHeaderFooter.begin(), kHeaderFooter.end(), name) != kHeaderFooter.end()) {
      for (pugi::xml_node data : child.children()) {
        if (is_text_node(data)) out.push_back({data});
      }
      if (name != "t") out.push_back({});
      continue;
    }
    side_text(child, out);
    // Paragraphs and comments end with a break after everything inside them.
    if (name == "p" || name == "comment") out.push_back({});
  }
}

std::vector<std::string> workbook_side_parts(const std::vector<std::string>& names) {
  std::vector<std::string> comments;
  std::vector<std::string> drawings;
  for (const std::string& name : names) {
    // Only names ending in .xml are taken. Comments come before drawings, and each group is sorted
    // in natural order.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".xml") != 0) continue;
    if (name.rfind("xl/comments", 0) == 0) comments.push_back(name);
    else if (name.rfind("xl/drawings/drawing", 0) == 0) drawings.push_back(name);
  }
  std::sort(comments.begin(), comments.end(), natural_less);
  std::sort(drawings.begin(), drawings.end(), natural_less);
  comments.insert(comments.end(), drawings.begin(), drawings.end());
  return comments;
}

}  // namespace veskor::backend::extraction
