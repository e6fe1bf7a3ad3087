#pragma once

// A word to replace in a real document, and where it stands.
#include <string>
#include <vector>

namespace veskor::backend::testing {

inline bool ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Byte offsets of the whole-word occurrences of `word` in `text`.
inline std::vector<std::size_t> word_occurrences(const std::string& text, const std::string& word) {
  std::vector<std::size_t> out;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool left = at == 0 || !ascii_letter(text[at - 1]);
    const bool right = at + word.size() >= text.size() || !ascii_letter(text[at + word.size()]);
    if (left && right) out.push_back(at);
  }
  return out;
}

// The first word of at least four ASCII letters, standing on its own.
inline std::string some_word(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && ascii_letter(text[j])) ++j;
    const bool alone = (i == 0 || static_cast<unsigned char>(text[i - 1]) < 0x80) &&
                       (j >= text.size() || static_cast<unsigned char>(text[j]) < 0x80);
    if (j - i >= 4 && alone) return text.substr(i, j - i);
    i = j == i ? i + 1 : j;
  }
  return {};
}

}  // namespace veskor::backend::testing
