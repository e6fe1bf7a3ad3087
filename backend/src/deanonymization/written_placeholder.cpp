#include "deanonymization/written_placeholder.hpp"

#include <algorithm>
#include <string>

#include "deanonymization/placeholder_scan.hpp"

namespace veskor::backend::deanonymization {
namespace {

// Longer forms are not placeholders (a label has at most 24 letters); the
// bound also keeps a scan over long bracketed prose short.
constexpr std::size_t kMaxWritten = 128;

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The length of the blank at `at` (a space, a tab or a no-break space), or 0.
std::size_t blank_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  if (text[at] == ' ' || text[at] == '\t') return 1;
  if (text[at] == '\xC2' && at + 1 < text.size() && text[at + 1] == '\xA0') return 2;
  return 0;
}

bool is_word_byte(char c) {
  // Any byte of a non-ASCII character counts as part of a word.
  const auto b = static_cast<unsigned char>(c);
  return b >= 0x80 || c == '_' || is_digit(c) || is_letter(c);
}

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (const std::size_t blank = blank_at(text, at)) at += blank;
  return at;
}

// Past the run of separators at `at` (underscore, escaped underscore,
// hyphen, blank) between label words or before the number; `underscored`
// tells whether the run held an underscore.
std::size_t skip_separators(std::string_view text, std::size_t at, bool& underscored) {
  underscored = false;
  while (at < text.size()) {
    if (text[at] == '_' || text[at] == '-') {
      underscored = underscored || text[at] == '_';
      ++at;
    } else if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == '_') {
      underscored = true;
      at += 2;
    } else if (const std::size_t blank = blank_at(text, at)) {
      at += blank;
    } else {
      break;
    }
  }
  return at;
}

}  // namespace

std::optional<WrittenPlaceholder> written_placeholder_at(std::string_view text, std::size_t open, std::size_t floor) {
  if (open >= text.size() || text[open] != '[') return std::nullopt;
  const bool escaped = open > floor && text[open - 1] == '\\';
  // The anonymizer's own form ("[PERSON_1]") is its key as written.
  if (const auto end = placeholder_end_at(text, open); end && *end - open <= kMaxWritten) {
    const std::string_view inner = text.substr(open + 1, *end - open - 2);
    const std::size_t last = inner.rfind('_');
    if (inner.find("__") == std::string_view::npos && !(inner[last + 1] == '0' && last + 2 < inner.size())) {
      WrittenPlaceholder out;
      out.key.assign(text.substr(open, *end - open));
      out.label_size = last;
      out.underscored = true;
      out.begin = escaped ? open - 1 : open;
      out.end = *end;
      return out;
    }
  }
  const std::string_view near = text.substr(0, std::min(text.size(), open + kMaxWritten));
  std::size_t at = skip_blanks(near, open + 1);

  WrittenPlaceholder out;
  out.key.push_back('[');
  // Letter runs, each closed by separators, up to the first digit.
  while (true) {
    if (at >= near.size() || !is_letter(near[at])) return std::nullopt;
    if (out.key.size() > 1) out.key.push_back('_');
    for (; at < near.size() && is_letter(near[at]); ++at) out.key.push_back(upper(near[at]));
    const std::size_t word_end = at;
    at = skip_separators(near, at, out.underscored);
    if (at == word_end) return std::nullopt;
    if (at < near.size() && is_digit(near[at])) break;
  }
  out.label_size = out.key.size() - 1;
  out.key.push_back('_');

  while (at + 1 < near.size() && near[at] == '0' && is_digit(near[at + 1])) ++at;  // leading zeros
  const std::size_t digits = at;
  while (at < near.size() && is_digit(near[at])) ++at;
  out.key.append(near.substr(digits, at - digits));
  at = skip_blanks(near, at);
  if (at < near.size() && near[at] == ']') {
    at += 1;
  } else if (at + 1 < near.size() && near[at] == '\\' && near[at + 1] == ']') {
    at += 2;
  } else {
    return std::nullopt;
  }
  out.key.push_back(']');

  out.begin = escaped ? open - 1 : open;
  out.end = at;
  return out;
}

std::optional<WrittenPlaceholder> bare_placeholder_at(std::string_view text, std::size_t begin) {
  if (begin > 0 && is_word_byte(text[begin - 1])) return std::nullopt;
  const auto end = bare_placeholder_end_at(text, begin);
  if (!end || *end - begin > kMaxWritten || (*end < text.size() && is_word_byte(text[*end]))) return std::nullopt;
  // Read as its bracketed form, for the key that names it.
  const std::string bracketed = "[" + std::string(text.substr(begin, *end - begin)) + "]";
  auto out = written_placeholder_at(bracketed, 0);
  if (!out) return std::nullopt;
  out->begin = begin;
  out->end = *end;
  out->bracketed = false;
  return out;
}

std::optional<WrittenPlaceholder> next_written_placeholder(std::string_view text, std::size_t at, std::size_t floor) {
  // A placeholder opens with "[", or, bare, with the capital letter that
  // starts the run of capitals and underscores holding the "_" before its
  // number: the scan jumps from one "[" or "_" to the next rather than
  // looking at every byte of the prose between.
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t next_open = text.find('[', at);
  std::size_t next_underscore = text.find('_', at);
  // The run the last underscore stood in, already tried: "A_B_C_" is read
  // once, not once per underscore.
  std::size_t last_underscore = kNone;
  std::size_t last_begin = kNone;
  while (next_open != kNone || next_underscore != kNone) {
    std::size_t bare_begin = kNone;
    if (next_underscore != kNone) {
      bare_begin = next_underscore;
      while (bare_begin > at && (is_upper(text[bare_begin - 1]) || text[bare_begin - 1] == '_')) {
        if (bare_begin - 1 == last_underscore) {
          bare_begin = last_begin;
          break;
        }
        --bare_begin;
      }
    }
    if (next_open < bare_begin) {
      if (auto found = written_placeholder_at(text, next_open, floor)) return found;
      next_open = text.find('[', next_open + 1);
      continue;
    }
    if (bare_begin != last_begin && is_upper(text[bare_begin])) {
      if (auto found = bare_placeholder_at(text, bare_begin)) return found;
    }
    last_underscore = next_underscore;
    last_begin = bare_begin;
    next_underscore = text.find('_', next_underscore + 1);
  }
  return std::nullopt;
}

}  // namespace veskor::backend::deanonymization
