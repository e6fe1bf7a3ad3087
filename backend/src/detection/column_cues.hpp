#pragma once

// Tables in text (CSV lines, or the tab-separated rows of a spreadsheet): a
// header row whose cells name a kind of personal data ("name", "Vorname",
// "email", "phone", "Anschrift", "IBAN", ...) marks the cells below it in
// that column as findings of that type. A header that names an article,
// order or voucher number marks its cells as codes, no personal data.

#include <string_view>
#include <vector>

#include "detection/overlap.hpp"

namespace veskor::backend::detection {

// The type a column header names ("PERSON" for "Last name"), or empty.
std::string_view type_of_column_header(std::string_view header);

// Whether a column header names the number of an article, product, spare
// part, order, invoice, voucher or batch ("Artikelnummer", "Art.-Nr.", "SKU",
// "Order ID", "Gutscheincode"): a code in such a column is no personal number
// whatever its shape.
bool names_reference_column(std::string_view header);

// Whether a finding of `type` inside a cell of such a column is ruled out:
// the kinds of numbers a product or order code can look like.
bool ruled_out_in_reference_cell(std::string_view type);

// Appends the cells under such headers to `found`. Runs once over the text.
void add_column_cells(std::string_view text, std::vector<Candidate>& found);

// The same, and the cells of reference columns to `reference_cells`, in the
// order of the text.
void add_column_cells(std::string_view text, std::vector<Candidate>& found, std::vector<ByteSpan>& reference_cells);

}  // namespace veskor::backend::detection
