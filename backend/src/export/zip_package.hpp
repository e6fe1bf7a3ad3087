#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/zip_archive.hpp"

namespace veskor::backend::exporting {

// A document package (DOCX, ODT, XLSX) held in memory: its entry names, its
// entries read within the extraction limits, and a copy with some entries
// replaced. Throws ExportFailure when the package cannot be read.
class ZipPackage {
 public:
  explicit ZipPackage(std::string_view bytes);

  const std::vector<std::string>& names() const { return names_; }
  bool contains(const std::string& name) const;
  std::string read(const std::string& name);

  // The package with the given entries' contents replaced, the `dropped`
  // entries left out and the `renamed` ones written under their new names
  // (each map keyed by the entry's name in this package); every other entry
  // is carried over as it was (same order, same compressed bytes).
  std::string with_replaced(const std::map<std::string, std::string>& contents,
                            const std::set<std::string>& dropped = {},
                            const std::map<std::string, std::string>& renamed = {}) const;

 private:
  std::string_view bytes_;
  std::vector<std::string> names_;
  std::unique_ptr<extraction::ZipArchive> archive_;
};

}  // namespace veskor::backend::exporting
