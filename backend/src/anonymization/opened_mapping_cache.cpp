/*
 * Holds opened mappings per project and serves one only while the caller's sealed bytes and key
 * check match what was stored with it; every method takes the one mutex.
 */
#include "anonymization/opened_mapping_cache.hpp"

#include <algorithm>

namespace veskor::backend::anonymization {
namespace {

// The four-iterator std::equal also compares lengths, so a stored value that is only a prefix of
// the current one does not match.
bool same(const std::vector<unsigned char>& kept, std::span<const unsigned char> now) {
  return std::equal(kept.begin(), kept.end(), now.begin(), now.end());
}

}  // namespace

std::shared_ptr<const ProjectMapping> OpenedMappingCache::find(const std::string& project_id,
                                                               std::span<const unsigned char> sealed,
                                                               std::span<const unsigned char> key_check) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(project_id);
  // A missing project or any changed byte returns null, so the caller opens the mapping again.
  if (it == entries_.end() || !same(it->second.sealed, sealed) || !same(it->second.key_check, key_check)) {
    return nullptr;
  }
  return it->second.mapping;
}

void OpenedMappingCache::put(const std::string& project_id, std::vector<unsigned char> sealed,
                             std::vector<unsigned char> key_check, std::shared_ptr<const ProjectMapping> mapping) {
  std::lock_guard lock(mutex_);
  // Replaces any earlier entry of the project, leaving one entry per project.
  entries_[project_id] = Entry{std::move(sealed), std::move(key_check), std::move(mapping)};
}

void OpenedMappingCache::forget(const std::string& project_id) {
  std::lock_guard lock(mutex_);
  entries_.erase(project_id);
}

void OpenedMappingCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace veskor::backend::anonymization
