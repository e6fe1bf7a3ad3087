#pragma once

#include <map>
#include <set>
#include <string>

#include "export/zip_package.hpp"

namespace veskor::backend::exporting {

// Page thumbnails: a picture of the original's first page that office
// programs store beside the document (ODF "Thumbnails/", OOXML
// "docProps/thumbnail.*" or whatever the package's thumbnail relationship
// names). No text reader sees them, so an anonymized copy must not carry them.

// Whether an entry is a thumbnail by its name alone.
bool is_thumbnail_entry(const std::string& name);

// Adds the package's thumbnails to `dropped` and rewrites the parts that list
// them (the package relationships, the content types, the ODF manifest)
// without those entries, so that the package stays valid; rewritten parts go
// to `changed` (a part already there is edited in its changed form).
void drop_thumbnails(ZipPackage& package, std::map<std::string, std::string>& changed,
                     std::set<std::string>& dropped);

}  // namespace veskor::backend::exporting
