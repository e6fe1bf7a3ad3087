// Reading a command's JSON arguments without copying its long strings.
#include "velta/command_body.hpp"

#include <set>
#include <vector>

namespace velta {

namespace {

struct Span {
  std::string key;
  std::size_t begin;
  std::size_t length;
};

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class Scanner {
 public:
  Scanner(std::string_view text, std::size_t long_string) : text_(text), long_(long_string) {}

  // The long plain strings of a top-level object; none when the text is not
  // one, holds a repeated or escaped key, or is malformed (the full parse then
  // judges it).
  std::optional<std::vector<Span>> scan() {
    std::vector<Span> found;
    std::set<std::string, std::less<>> keys;
    skip_ws();
    if (!take('{')) return std::nullopt;
    skip_ws();
    if (take('}')) return finish(found);
    while (true) {
      skip_ws();
      std::size_t begin = 0, length = 0;
      bool plain = false;
      if (!string(begin, length, plain) || !plain) return std::nullopt;
      std::string key(text_.substr(begin, length));
      if (!keys.insert(key).second) return std::nullopt;
      skip_ws();
      if (!take(':')) return std::nullopt;
      skip_ws();
      if (pos_ < text_.size() && text_[pos_] == '"') {
        if (!string(begin, length, plain)) return std::nullopt;
        if (plain && length >= long_) found.push_back({std::move(key), begin, length});
      } else if (!skip_value()) {
        return std::nullopt;
      }
      skip_ws();
      if (take(',')) continue;
      if (take('}')) return finish(found);
      return std::nullopt;
    }
  }

 private:
  std::optional<std::vector<Span>> finish(std::vector<Span>& found) {
    skip_ws();
    if (pos_ != text_.size()) return std::nullopt;
    return std::move(found);
  }
  void skip_ws() {
    while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
  }
  bool take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A string at pos_; `plain` when it holds printable ASCII only and no escape,
  // so that its JSON value is exactly its bytes.
  bool string(std::size_t& begin, std::size_t& length, bool& plain) {
    if (!take('"')) return false;
    begin = pos_;
    plain = true;
    while (pos_ < text_.size()) {
      const unsigned char c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        length = pos_ - begin;
        ++pos_;
        return true;
      }
      if (c == '\\') {
        plain = false;
        pos_ += 2;
        continue;
      }
      if (c < 0x20 || c > 0x7E) plain = false;
      ++pos_;
    }
    return false;
  }
  // Any other value, up to the ',' or '}' that ends it at the top level.
  bool skip_value() {
    int depth = 0;
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '"') {
        std::size_t b, l;
        bool p;
        if (!string(b, l, p)) return false;
        continue;
      }
      if (c == '[' || c == '{') ++depth;
      if (c == ']' || c == '}') {
        if (depth == 0) return true;
        --depth;
      }
      if (c == ',' && depth == 0) return true;
      ++pos_;
    }
    return false;
  }

  std::string_view text_;
  std::size_t long_;
  std::size_t pos_ = 0;
};

}  // namespace

std::optional<std::string_view> BodyStrings::find(std::string_view key) const {
  auto it = spans.find(key);
  if (it == spans.end() || !text) return std::nullopt;
  return std::string_view(*text).substr(it->second.first, it->second.second);
}

CommandBody parse_command_body(std::string text, std::size_t long_string) {
  CommandBody body;
  if (text.empty()) return body;
  auto spans = Scanner(text, long_string).scan();
  if (!spans || spans->empty()) {
    body.args = nlohmann::json::parse(text, nullptr, false);
    body.valid = !body.args.is_discarded();
    return body;
  }
  // The text without the long strings' bytes: each stays as "".
  std::string reduced;
  std::size_t from = 0;
  for (const auto& span : *spans) {
    reduced.append(text, from, span.begin - from);
    from = span.begin + span.length;
  }
  reduced.append(text, from, std::string::npos);
  body.args = nlohmann::json::parse(reduced, nullptr, false);
  body.valid = !body.args.is_discarded();
  if (!body.valid) return body;
  for (const auto& span : *spans) body.strings.spans[span.key] = {span.begin, span.length};
  body.strings.text = std::make_shared<const std::string>(std::move(text));
  return body;
}

}  // namespace velta
