#include "extraction/workbook_cells.hpp"

#include <cstring>

namespace veskor::backend::extraction {
namespace {

constexpr std::size_t kMaxColumn = 16384;  // XFD, the widest sheet a workbook may have

}  // namespace

std::string workbook_part_path(const std::string& target) {
  if (!target.empty() && target.front() == '/') return target.substr(1);
  return "xl/" + target;
}

std::string string_item_text(const pugi::xml_node& item) {
  std::string text;
  for (pugi::xml_node child : item.children()) {
    if (std::strcmp(child.name(), "t") == 0) {
      text += child.text().get();
    } else if (std::strcmp(child.name(), "r") == 0) {
      text += child.child("t").text().get();
    }
  }
  return text;
}

std::optional<std::size_t> column_of(const char* reference) {
  std::size_t column = 0;
  std::size_t letters = 0;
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

std::optional<std::string> cell_text(const pugi::xml_node& cell, const std::vector<std::string>& shared) {
  const std::string type = cell.attribute("t").value();
  if (type == "s") {
    const unsigned long long index = cell.child("v").text().as_ullong(~0ull);
    if (index >= shared.size()) return std::nullopt;
    return shared[index];
  }
  if (type == "inlineStr") return string_item_text(cell.child("is"));
  if (type == "b") return cell.child("v").text().as_int() ? "TRUE" : "FALSE";
  return cell.child("v").text().get();
}

}  // namespace veskor::backend::extraction
