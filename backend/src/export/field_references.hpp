#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Where a field instruction of a word-processing document names a bookmark:
// the first argument of a cross-reference (REF, PAGEREF, NOTEREF) and the
// argument of a hyperlink's \l switch (HYPERLINK "..." \l "anchor").
namespace veskor::backend::exporting {

struct NameSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The bookmark names one instruction refers to, as byte spans of it
// (inside the quotes of a quoted argument); in order.
std::vector<NameSpan> bookmark_references(std::string_view instruction);

}  // namespace veskor::backend::exporting
