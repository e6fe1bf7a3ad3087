#pragma once
// Project mappings already opened, held in memory only (never written
// anywhere). Each entry remembers the sealed value and the check value of the
// key it was opened with, and answers only while both are still the same: a
// mapping that was changed, destroyed or sealed under another key is opened
// afresh. Entries are also dropped at once when a mapping changes or is
// destroyed, so no opened copy outlives its stored one. Safe for concurrent use.
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "anonymization/project_mapping.hpp"

namespace veskor::backend::anonymization {

class OpenedMappingCache {
 public:
  // The mapping opened from exactly this sealed value with this key, or null.
  std::shared_ptr<const ProjectMapping> find(const std::string& project_id, std::span<const unsigned char> sealed,
                                             std::span<const unsigned char> key_check) const;
  void put(const std::string& project_id, std::vector<unsigned char> sealed, std::vector<unsigned char> key_check,
           std::shared_ptr<const ProjectMapping> mapping);
  void forget(const std::string& project_id);
  void clear();

 private:
  struct Entry {
    std::vector<unsigned char> sealed;
    std::vector<unsigned char> key_check;
    std::shared_ptr<const ProjectMapping> mapping;
  };
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace veskor::backend::anonymization
