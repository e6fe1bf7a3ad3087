#include "deanonymization/written_placeholder.hpp"

#include <algorithm>

namespace veskor::backend::deanonymization {
namespace {

// Longer forms are not placeholders (a label has at most 24 letters); the
// bound also keeps a scan over long bracketed prose short.
constexpr std::size_t kMaxWritten = 128;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

class Reader {
 public:
  Reader(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  std::size_t at() const { return at_; }
  bool more() const { return at_ < text_.size(); }
  char peek() const { return text_[at_]; }
  void advance() { ++at_; }

  bool take(std::string_view what) {
    if (text_.substr(at_, what.size()) != what) return false;
    at_ += what.size();
    return true;
  }

  // A space, a tab or a no-break space.
  bool take_blank() { return take(" ") || take("\t") || take("\xC2\xA0"); }
  void skip_blanks() {
    while (take_blank()) {
    }
  }

  // A run of separators between label words or before the number; answers
  // whether there was one.
  bool take_separators() {
    const std::size_t from = at_;
    while (take("_") || take("\\_") || take("-") || take_blank()) {
    }
    return at_ > from;
  }

 private:
  std::string_view text_;
  std::size_t at_;
};

}  // namespace

std::optional<WrittenPlaceholder> written_placeholder_at(std::string_view text, std::size_t open, std::size_t floor) {
  if (open >= text.size() || text[open] != '[') return std::nullopt;
  const std::size_t limit = open + kMaxWritten;
  Reader read(text.substr(0, std::min(text.size(), limit)), open + 1);
  read.skip_blanks();

  WrittenPlaceholder out;
  out.key.push_back('[');
  // Letter runs, each closed by separators, up to the first digit.
  while (true) {
    if (!read.more() || !is_letter(read.peek())) return std::nullopt;
    if (out.key.size() > 1) out.key.push_back('_');
    while (read.more() && is_letter(read.peek())) {
      out.key.push_back(upper(read.peek()));
      read.advance();
    }
    if (!read.take_separators()) return std::nullopt;
    if (read.more() && is_digit(read.peek())) break;
  }
  out.label_size = out.key.size() - 1;
  out.key.push_back('_');

  const std::size_t digits = read.at();
  while (read.more() && read.peek() == '0') read.advance();
  const std::size_t significant = read.at();
  while (read.more() && is_digit(read.peek())) read.advance();
  if (significant == read.at()) {
    out.key.push_back('0');  // the number was all zeros
  } else {
    out.key.append(text.substr(significant, read.at() - significant));
  }
  if (read.at() == digits) return std::nullopt;
  read.skip_blanks();
  if (!read.take("]") && !read.take("\\]")) return std::nullopt;
  out.key.push_back(']');

  const bool escaped = open > floor && text[open - 1] == '\\';
  out.begin = escaped ? open - 1 : open;
  out.end = read.at();
  return out;
}

}  // namespace veskor::backend::deanonymization
