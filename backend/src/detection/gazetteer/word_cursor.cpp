/*
 * Splits UTF-8 text into words by classifying one character at a time. ASCII is handled inline,
 * the two-byte U+00C0..U+00FF range by arithmetic, and everything else through GLib's validating
 * decoder and Unicode tables. WordCursor::next skips non-letters, then extends a word over
 * letters, and over a hyphen or apostrophe only when a letter follows it, recording case flags on
 * the way. word_before restarts a cursor at blank-separated runs, stepping backwards until one
 * yields a word; blank_gap tests the stretch between two offsets.
 */
#include "detection/gazetteer/word_cursor.hpp"

#include <glib.h>

namespace veskor::backend::detection::gazetteer {

namespace {

// other covers letters and marks without case: they extend a word but set neither starts_upper nor
// has_lower.
enum class Letter { none, upper, lower, other };

struct Decoded {
  Letter kind;
  std::size_t length;  // bytes of the character; 1 for an invalid byte
};

// Declared ahead so the inline fast path can hand non-ASCII bytes to the out-of-line decoder.
Decoded classify_beyond_ascii(std::string_view text, std::size_t at);

inline Decoded classify(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) {
    // The unsigned subtraction wraps bytes below 'a' to large values, so one comparison tests the
    // whole range; '0' (0x30) fails it.
    if (static_cast<unsigned>(byte - 'a') < 26u) return {Letter::lower, 1};
    if (static_cast<unsigned>(byte - 'A') < 26u) return {Letter::upper, 1};
    return {Letter::none, 1};
  }
  return classify_beyond_ascii(text, at);
}

[[gnu::noinline]] Decoded classify_beyond_ascii(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  // Latin-1 letters (umlauts, accents, ß) without a table lookup.
  if (byte == 0xC3 && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0xBF) {
      // The second byte carries the low six bits: C3 84 gives 0x40 + 0x84 = 0xC4, an upper-case
      // letter.
      const unsigned c = 0x40 + next;  // U+00C0 .. U+00FF
      // 0xD7 and 0xF7 sit inside the letter block but are the multiplication and division signs.
      if (c == 0xD7 || c == 0xF7) return {Letter::none, 2};
      // 0xDF (ß) and above count as lower case.
      return {c <= 0xDE ? Letter::upper : Letter::lower, 2};
    }
  }
  const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  // -1 means invalid and -2 incomplete; advancing one byte lets the walk resume at the next byte.
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {Letter::none, 1};
  // The decoder returns no length, so it is derived from the code point: U+20AC needs 3 bytes.
  const std::size_t length = c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  if (g_unichar_isupper(c) || g_unichar_istitle(c)) return {Letter::upper, length};
  if (g_unichar_islower(c)) return {Letter::lower, length};
  if (g_unichar_isalpha(c) || g_unichar_ismark(c)) return {Letter::other, length};
  return {Letter::none, length};
}

// A joiner inside a word: '-', '\'' or U+2019; answers its length in bytes.
std::size_t joiner_length(std::string_view text, std::size_t at) {
  if (text[at] == '-' || text[at] == '\'') return 1;
  if (text.compare(at, 3, "\u2019") == 0) return 3;
  return 0;
}

}  // namespace

std::optional<Word> WordCursor::next() {
  while (at_ < text_.size()) {
    const Decoded first = classify(text_, at_);
    if (first.kind == Letter::none) {
      at_ += first.length;
      continue;
    }
    Word word;
    word.begin = at_;
    word.starts_upper = first.kind == Letter::upper;
    std::size_t letters = 1;
    at_ += first.length;
    while (at_ < text_.size()) {
      const Decoded d = classify(text_, at_);
      if (d.kind != Letter::none) {
        word.has_lower = word.has_lower || d.kind == Letter::lower;
        ++letters;
        at_ += d.length;
        continue;
      }
      const std::size_t joiner = joiner_length(text_, at_);
      // A joiner at the text's end or not followed by a letter ends the word and stays outside it.
      if (joiner == 0 || at_ + joiner >= text_.size()) break;
      const Decoded after = classify(text_, at_ + joiner);
      if (after.kind == Letter::none) break;
      // "Anna's": the possessive stays outside the name.
      if (text_[at_] != '-' && (text_[at_ + joiner] == 's') &&
          (at_ + joiner + 1 >= text_.size() || classify(text_, at_ + joiner + 1).kind == Letter::none)) {
        break;
      }
      // Only the joiner is consumed; the letter after it is taken by the next pass of the loop.
      at_ += joiner;
    }
    word.end = at_;
    // letters counts characters, not bytes, so "Ä" alone is a single letter.
    word.single_letter = letters == 1;
    return word;
  }
  return std::nullopt;
}

// The word that ends last before `at`, a blank or a line break (or 0).
std::optional<Word> word_before(std::string_view text, std::size_t at) {
  auto blank = [&](std::size_t i) { return text[i] == ' ' || text[i] == '\n' || text[i] == '\t' || text[i] == '\r'; };
  std::size_t end = at;
  while (end > 0) {
    // Words never hold a blank, so a walk that starts at one finds them as a
    // walk from the text's start does.
    std::size_t start = end;
    while (start > 0 && blank(start - 1)) --start;
    while (start > 0 && !blank(start - 1)) --start;
    // For "Hans  Meyer" with at = 6, start walks back over both blanks and "Hans" to 0, and the
    // cursor yields "Hans".
    WordCursor cursor(text, start);
    std::optional<Word> last;
    while (auto word = cursor.next()) {
      if (word->begin >= at) break;
      last = word;
    }
    if (last) return last;
    // No word before `at` in this run (only punctuation, say), so the next earlier run is tried.
    end = start;
  }
  return std::nullopt;
}

bool blank_gap(std::string_view text, std::size_t from, std::size_t to) {
  // An empty range or one past the text is not a gap, so at least one blank is required.
  if (from >= to || to > text.size()) return false;
  for (std::size_t i = from; i < to; ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t') continue;
    // U+00A0 is encoded as C2 A0; both bytes are skipped together, and a lone C2 fails.
    if (c == '\xC2' && i + 1 < to && text[i + 1] == '\xA0') {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace veskor::backend::detection::gazetteer
