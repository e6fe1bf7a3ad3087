#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "export/text_spans.hpp"

// Bookmark and anchor names (an RTF \bkmkstart, a DOCX w:bookmarkStart and
// the anchors that point at it, an ODT text:bookmark) are often made of a
// person's name ("Zimtschnecke", "Anna_Zimtschnecke", "AnnaZimtschnecke").
// They get the link-target replacements (export/link_targets.hpp: every part
// of a person's name, case folded), with the placeholder written as a name
// may hold it ("PERSON_1"); one document's names are renamed as one set, so a
// reference keeps naming its bookmark and no two bookmarks come to share a
// name.
namespace veskor::backend::exporting {

// What a format allows in a bookmark name.
struct BookmarkNameRules {
  std::size_t max_chars = 0;  // 0: any length
  bool case_sensitive = true;  // false: "Abc" and "ABC" name one bookmark
};

// Word's: at most 40 characters, compared without case (DOCX and RTF).
inline constexpr BookmarkNameRules kWordBookmarkNames{40, false};
// OpenDocument's: any string.
inline constexpr BookmarkNameRules kOpenDocumentBookmarkNames{0, true};

// A placeholder as a name may hold it: letters, digits and underscores
// ("[PERSON_1]" and "%5BPERSON_1%5D" are "PERSON_1").
std::string bare_placeholder(std::string_view placeholder);

// Where the surfaces stand in a name: as in a link target (whole words,
// case folded), and also where a name part is joined to the next by a case
// change ("AnnaZimtschnecke"); the placeholders bare. Non-overlapping, in order.
std::vector<ByteSpan> find_in_bookmark_name(std::string_view name, const std::vector<SurfaceReplacement>& surfaces);

// A name as the check reads it: as it stands, with its escapes undone, and
// broken at its case changes.
std::string searchable_bookmark_name(std::string_view name);

class BookmarkNames {
 public:
  // `surfaces`: the link-target surfaces of the export.
  BookmarkNames(std::vector<SurfaceReplacement> surfaces, BookmarkNameRules rules);

  // A name the document holds (a bookmark or a reference to one): a name
  // that keeps its form is never given to another. Reserve every name before
  // renaming any.
  void reserve(std::string_view name);

  // The name to write instead of `name`: itself when it holds no surface;
  // else with the surfaces replaced, cut to the format's length and made
  // distinct with a number ("PERSON_1_2"). The same name (without case where
  // the format compares so) always gets the same answer.
  std::string renamed(std::string_view name);

 private:
  std::string key(std::string_view name) const;
  std::string unique(std::string candidate);

  std::vector<SurfaceReplacement> surfaces_;
  BookmarkNameRules rules_;
  std::set<std::string> taken_;                // keys of the names written
  std::map<std::string, std::string> renamed_;  // key of a name -> its new name
};

}  // namespace veskor::backend::exporting
