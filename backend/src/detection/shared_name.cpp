// The process-wide set of names behind SharedName. Names are only ever added
// (a handful of type codes and sources), so a pointer to one stays valid for
// the life of the process.
#include "detection/shared_name.hpp"

#include <functional>
#include <mutex>
#include <ostream>
#include <unordered_set>

namespace veskor::backend::detection {

namespace {

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

struct NameSet {
  std::mutex lock;
  // A node keeps its address when the set grows.
  std::unordered_set<std::string, NameHash, std::equal_to<>> names;
};

NameSet& name_set() {
  static NameSet* set = new NameSet;  // never destroyed: findings may outlive static destruction
  return *set;
}

const std::string* shared(std::string_view name) {
  NameSet& set = name_set();
  const std::lock_guard<std::mutex> guard(set.lock);
  auto found = set.names.find(name);
  if (found == set.names.end()) found = set.names.emplace(name).first;
  return &*found;
}

}  // namespace

SharedName::SharedName() {
  static const std::string* const empty = shared({});
  name_ = empty;
}

SharedName::SharedName(std::string_view name) : name_(shared(name)) {}

std::ostream& operator<<(std::ostream& out, const SharedName& name) { return out << name.str(); }

}  // namespace veskor::backend::detection
