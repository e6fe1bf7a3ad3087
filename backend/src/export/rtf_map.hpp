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
  std::string codepage;  // the code page its bytes are read in ("CP1252", ...)
};

// An RTF document read the way text extraction reads it, with every piece of
// text tied to its atom (the targets of both maps index `atoms`): the body,
// then the text fields of the document information. Field instructions (a
// hyperlink's target, a picture's address) go to `instructions` (one line
// per group, a form feed after each field's), bookmark names (\bkmkstart,
// \bkmkend) to `bookmarks`, text in other hidden destinations (tables, the
// ANSI twin of a Unicode field) to `hidden`, one line per group; picture and
// object data are left out.
struct RtfMap {
  std::vector<RtfAtom> atoms;
  TextMap visible;
  TextMap hidden;
  TextMap instructions;
  TextMap bookmarks;
  // The atoms of the fields that name who wrote or saved the document
  // (\author, \operator, in either version).
  std::vector<int> author_atoms;
  // Where in the source a control word ends without its delimiter (a space),
  // sorted: text written right after one must not start with a letter,
  // digit, hyphen or space.
  std::vector<std::size_t> bare_control_ends;
  // The parts `visible` is made of: the body, and each text field of the
  // document information (read when it shows anything).
  TextMap body;
  std::vector<TextMap> info_fields;
};

// Nothing when the input is not well-formed RTF.
std::optional<RtfMap> map_rtf(std::string_view rtf);

// The visible text as it reads with each atom's text replaced by `values`
// (indexed like `atoms`): a field that no longer shows anything drops out,
// as it does when read.
std::string visible_text_with(const RtfMap& map, const std::vector<std::string>& values);

}  // namespace veskor::backend::exporting
