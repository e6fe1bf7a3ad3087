#pragma once

#include <map>
#include <string_view>
#include <set>
#include <string>
#include <vector>

#include "export/bookmark_names.hpp"
#include "export/entry_names.hpp"
#include "export/text_spans.hpp"
#include "export/zip_package.hpp"

namespace veskor::backend::exporting {

// Readable text of one part of a file, for checking what is left in it.
struct PartText {
  std::string part;
  std::string text;
  // Link targets (or text that holds them): searched for the parts of
  // people's names too.
  bool link_targets = false;
  // Fonts' names: searched for the values and people's family names only
  // (export/font_names.hpp).
  bool font_names = false;
};

bool is_xml_entry(const std::string& name);

// Entries that hold embedded files (objects, macros) this export cannot look into.
std::vector<std::string> embedded_entries(const ZipPackage& package);

// Replaces the surfaces in the text nodes, comments and readable attribute
// values of every XML part that is not in `handled` (definition parts such
// as styles, numbering, fonts and settings included), and empties its author
// fields. With `link_surfaces`, those take the surfaces' place in the text
// and comments (no reader of the document's text saw these parts, so every
// part of a person's name goes), and link targets, bibliography fields and
// every other attribute (style and font names with their references) get
// them; with `entries` references to renamed entries and with `bookmarks`
// bookmark names and what refers to them are renamed first (xml_text.hpp);
// with `font_surfaces` a font's name gets those (export/font_names.hpp).
// Parts that changed are added to `changed`. Empty and damaged parts stay as
// they are.
void replace_in_other_parts(ZipPackage& package, const std::set<std::string>& handled,
                            const std::vector<SurfaceReplacement>& surfaces,
                            std::map<std::string, std::string>& changed,
                            const std::vector<SurfaceReplacement>* link_surfaces = nullptr,
                            BookmarkNames* bookmarks = nullptr, const EntryNames* entries = nullptr,
                            const std::vector<SurfaceReplacement>* font_surfaces = nullptr);

// The readable strings of every XML part that is neither in `handled` nor a
// definition part; the raw bytes of one that cannot be parsed.
std::vector<PartText> other_parts_text(ZipPackage& package, const std::set<std::string>& handled);

}  // namespace veskor::backend::exporting
