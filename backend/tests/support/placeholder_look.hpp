#pragma once

#include <string>
#include <vector>

#include "export/export_types.hpp"

namespace veskor::backend::testing {

// How an exported PDF's placeholders look against the values they stand
// for: each one's width (its horizontal scaling over the value's) and size
// (over the value's).
struct PlaceholderLook {
  int measured = 0, wide_and_large = 0, under_min_size = 0, stretched = 0;
  // Those whose room on their line (from the value's start to the next
  // word, unbounded where none follows) holds the placeholder at 75 % width
  // and 70 % of the value's size, and of them the ones drawn so.
  int room_allows = 0, room_allows_and_large = 0;
  double narrowest = 1, smallest = 1;
  // Placeholders with no room even at 40 % of the value's size and on two
  // baselines: condensed under 75 % at that size, on a page the export
  // names "layout not kept" (kept out of `narrowest`), and any such on a
  // page it does not name.
  int condensed_named = 0, condensed_unnamed = 0;
  // "file p.N [PLACEHOLDER] for "value": width W, size S (room R)" for each
  // under 75 % width or 70 % size, R the largest size its room allows.
  std::vector<std::string> small;
};

// Measures the placeholders of every page of the export where a value of
// the source's replacements stood. Defined with the PDF export's tests,
// which build with the PDF libraries' headers.
void measure_export_placeholders(const exporting::ExportSource& source, const exporting::ExportedFile& file,
                                 PlaceholderLook& look);

}  // namespace veskor::backend::testing
