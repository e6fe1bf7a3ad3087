#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/text_map.hpp"

namespace veskor::backend::exporting {

// A stretch of RTF source that shows as text: a character, an escaped byte,
// a Unicode escape with its fallback, a symbol such as \emdash.
struct RtfAtom {
  std::size_t src_begin = 0;
  std::size_t src_end = 0;
  std::string text;  // UTF-8
  int unicode_skip = 1;  // the \ucN in force, for writing non-ASCII back
  // The source before it ends in a control word without its delimiter, so
  // whatever replaces the atom must not start with a letter or digit.
  bool after_bare_control = false;
};

// An RTF document read the way text extraction reads it, with every piece of
// text tied to its atom (the targets of both maps index `atoms`): the body,
// then the text fields of the document information. Text in other hidden
// destinations (field instructions, bookmarks, the ANSI twin of a Unicode
// field) goes to `hidden`, one line per group; picture and object data are
// left out.
struct RtfMap {
  std::vector<RtfAtom> atoms;
  TextMap visible;
  TextMap hidden;
  // The atoms of the fields that name who wrote or saved the document
  // (\author, \operator, in either version).
  std::vector<int> author_atoms;
};

// Nothing when the input is not well-formed RTF.
std::optional<RtfMap> map_rtf(std::string_view rtf);

}  // namespace veskor::backend::exporting
