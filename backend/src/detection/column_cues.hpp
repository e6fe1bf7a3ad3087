#pragma once

// Tables in text (CSV lines, or the tab-separated rows of a spreadsheet): a
// header row whose cells name a kind of personal data ("name", "Vorname",
// "email", "phone", "Anschrift", "IBAN", ...) marks the cells below it in
// that column as findings of that type.

#include <string_view>
#include <vector>

#include "detection/overlap.hpp"

namespace veskor::backend::detection {

// The type a column header names ("PERSON" for "Last name"), or empty.
std::string_view type_of_column_header(std::string_view header);

// Appends the cells under such headers to `found`. Runs once over the text.
void add_column_cells(std::string_view text, std::vector<Candidate>& found);

}  // namespace veskor::backend::detection
