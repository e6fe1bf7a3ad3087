/*
 * Holds an optional string behind one owning pointer, null meaning unset, so an unset field costs
 * a single pointer. Copies allocate a string of their own, and moves hand the pointer over.
 * Conversion to std::optional<std::string> copies the text out.
 */
#pragma once

// An optional string that takes one pointer, for fields most findings leave
// unset (which user rule made it, extra JSON). It reads and assigns like
// std::optional<std::string> and turns into one where that is asked for.

#include <concepts>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace veskor::backend::detection {

class OptionalText {
 public:
  OptionalText() noexcept = default;
  OptionalText(std::nullopt_t) noexcept {}
  OptionalText(std::string text) : text_(std::make_unique<std::string>(std::move(text))) {}
  OptionalText(const char* text) : OptionalText(std::string(text)) {}
  OptionalText(const std::optional<std::string>& text) {
    if (text) text_ = std::make_unique<std::string>(*text);
  }
  OptionalText(std::optional<std::string>&& text) {
    if (text) text_ = std::make_unique<std::string>(std::move(*text));
  }
  // Delegates to the string or the default constructor, so the copy owns a separate allocation and
  // edits through operator* never reach the original.
  OptionalText(const OptionalText& other) : OptionalText(other.text_ ? OptionalText(*other.text_) : OptionalText()) {}
  // A moved-from value is left unset, since its unique_ptr is left null.
  OptionalText(OptionalText&&) noexcept = default;
  OptionalText& operator=(const OptionalText& other) {
    // The new string is built before text_ is replaced, so if allocation throws the old text
    // stays; the self check skips a needless copy.
    if (this != &other) text_ = other.text_ ? std::make_unique<std::string>(*other.text_) : nullptr;
    return *this;
  }
  OptionalText& operator=(OptionalText&&) noexcept = default;

  bool has_value() const noexcept { return text_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  const std::string& operator*() const noexcept { return *text_; }
  std::string& operator*() noexcept { return *text_; }
  const std::string* operator->() const noexcept { return text_.get(); }
  std::string* operator->() noexcept { return text_.get(); }
  std::string value_or(std::string fallback) const { return text_ ? *text_ : std::move(fallback); }
  void reset() noexcept { text_.reset(); }

  operator std::optional<std::string>() const {
    return text_ ? std::optional<std::string>(*text_) : std::nullopt;
  }

  friend bool operator==(const OptionalText& a, const OptionalText& b) noexcept {
    // Two unset values compare equal because both pointers are null; a set and an unset one differ
    // because their pointers differ.
    return a.text_ && b.text_ ? *a.text_ == *b.text_ : a.text_ == b.text_;
  }
  // Set and equal to `b`.
  template <typename Text>
    requires(std::is_convertible_v<const Text&, std::string_view> && !std::same_as<Text, OptionalText>)
  friend bool operator==(const OptionalText& a, const Text& b) {
    // An unset value equals no text; excluding OptionalText keeps this overload from competing
    // with the one above.
    return a.text_ && std::string_view(*a.text_) == std::string_view(b);
  }
  friend bool operator==(const OptionalText& a, std::nullopt_t) noexcept { return !a.text_; }

 private:
  // Null exactly when unset; has_value() and every comparison read only this pointer.
  std::unique_ptr<std::string> text_;
};

// The text, or "(none)" when unset.
std::ostream& operator<<(std::ostream& out, const OptionalText& text);

}  // namespace veskor::backend::detection
