#pragma once
// The JSON arguments of one command call, read from the request body. A long
// top-level string member without escapes (an export's base64 content, say)
// is not copied into the JSON tree: the tree holds it as an empty string and
// its bytes are read in place from the body, which the call keeps.
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velta {

inline constexpr std::size_t kBodyStringBytes = 64 * 1024;

// The string members kept in the request body.
struct BodyStrings {
  std::shared_ptr<const std::string> text;
  // Top-level key -> offset and length of its string value inside `text`.
  std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>> spans;

  // The value of a member kept in the body, or none.
  std::optional<std::string_view> find(std::string_view key) const;
};

struct CommandBody {
  bool valid = true;  // false: the text is not JSON
  nlohmann::json args = nlohmann::json::object();
  BodyStrings strings;
};

// An empty text gives an empty object. Strings of at least `long_string` bytes
// of printable ASCII stay in the body; a body whose top-level object repeats a
// key, or that is anything else than such an object, is parsed whole.
CommandBody parse_command_body(std::string text, std::size_t long_string = kBodyStringBytes);

}  // namespace velta
