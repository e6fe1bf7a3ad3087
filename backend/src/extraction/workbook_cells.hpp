#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veskor::backend::extraction {

// How a workbook's parts and cells read as text, shared by text extraction
// and the export that writes a workbook back.

// The part a workbook relationship's target names ("xl/..." unless absolute).
std::string workbook_part_path(const std::string& target);

// The text of a rich or plain string item, without phonetic runs.
std::string string_item_text(const pugi::xml_node& item);

// Zero-based column of a cell reference such as "AB12"; nullopt when absent or odd.
std::optional<std::size_t> column_of(const char* reference);

// The text with line breaks and tabs as spaces, so it keeps to its cell.
std::string one_line(std::string text);

// The value a cell shows: its shared string, inline string, TRUE/FALSE or raw
// value; nothing when it refers to a shared string that is not there.
std::optional<std::string> cell_text(const pugi::xml_node& cell, const std::vector<std::string>& shared);

}  // namespace veskor::backend::extraction
