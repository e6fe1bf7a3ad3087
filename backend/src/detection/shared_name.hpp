#pragma once

// A short name from a small set (a personal-data type code, the source of a
// finding) kept once for the whole process. A finding holds a pointer to that
// one copy instead of a string of its own, which keeps long lists of findings
// small. It reads like a const std::string.

#include <concepts>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

namespace veskor::backend::detection {

class SharedName {
 public:
  // The empty name.
  SharedName();
  SharedName(std::string_view name);
  SharedName(const char* name) : SharedName(std::string_view(name)) {}
  SharedName(const std::string& name) : SharedName(std::string_view(name)) {}

  const std::string& str() const noexcept { return *name_; }
  operator const std::string&() const noexcept { return *name_; }
  bool empty() const noexcept { return name_->empty(); }
  std::size_t size() const noexcept { return name_->size(); }
  const char* c_str() const noexcept { return name_->c_str(); }

  // Every name is kept once, so equal names share their copy.
  friend bool operator==(const SharedName& a, const SharedName& b) noexcept { return a.name_ == b.name_; }
  template <typename Text>
    requires(std::is_convertible_v<const Text&, std::string_view> && !std::same_as<Text, SharedName>)
  friend bool operator==(const SharedName& a, const Text& b) {
    return std::string_view(*a.name_) == std::string_view(b);
  }

 private:
  const std::string* name_;
};

std::ostream& operator<<(std::ostream& out, const SharedName& name);

}  // namespace veskor::backend::detection
