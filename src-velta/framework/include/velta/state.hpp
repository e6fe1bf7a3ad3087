#pragma once
// Typed state registry: each type is registered once and looked up by type
// from any thread afterwards. The registry owns the objects for the life of
// the application.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace velta {

class StateRegistry {
 public:
  // Registers `value` under its type. A second registration of the same type
  // is refused (returns false) and leaves the first in place.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return entries_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(std::type_index(typeid(T)));
    if (it == entries_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

  std::size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> entries_;
};

}  // namespace velta
