#pragma once
// A value or the error text that replaces it.
#include <optional>
#include <string>
#include <utility>

namespace veskor {

template <class T>
struct Outcome {
  std::optional<T> value;
  std::string error;  // set when value is empty

  static Outcome ok(T v) { return Outcome{std::move(v), {}}; }
  static Outcome fail(std::string message) { return Outcome{std::nullopt, std::move(message)}; }
  explicit operator bool() const { return value.has_value(); }
  T& operator*() { return *value; }
  const T& operator*() const { return *value; }
  T* operator->() { return &*value; }
};

}  // namespace veskor
