#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "export/text_spans.hpp"

// A package entry may be named after a person ("Anlagen/Vollmacht_Anna_Zimt.txt"),
// and a file manager, an unzip or the document's own list of attachments
// shows that name. Each folder and file name that holds a value gets the
// link-target replacements (export/link_targets.hpp: every part of a
// person's name, case folded) with the placeholder written as a name may
// hold it ("Vollmacht_PERSON_1.txt"), and every reference to the entry (a
// manifest's path, a relationship's target, a link) is renamed alike. The
// names of the package's XML parts and their folders are the format's own
// and stay (a value there is left to the check, which names it).
namespace veskor::backend::exporting {

class EntryNames {
 public:
  // `names`: the package's entries; `surfaces`: the link-target surfaces of the export.
  EntryNames(const std::vector<std::string>& names, const std::vector<SurfaceReplacement>& surfaces);

  // Entry name -> its new name, for the entries that change.
  const std::map<std::string, std::string>& renamed() const { return renamed_entries_; }

  // Renames the references in every attribute of the subtree: each part of a
  // path ("a/b/c.txt", "../b/c.txt", "/a/b/c.txt", percent-encoded or not)
  // that is a renamed folder or file name. Answers how many changed.
  std::size_t rename_references(const pugi::xml_node& root) const;

  // The entries by the names the written package gives them.
  std::vector<std::string> written_names(std::vector<std::string> entries) const;

  // The value with its renamed path parts written anew.
  std::string renamed_path(std::string_view value) const;

 private:
  std::map<std::string, std::string> renamed_parts_;    // folder or file name -> new name
  std::map<std::string, std::string> renamed_entries_;
};

}  // namespace veskor::backend::exporting
