#include <string>

#include "documents/detection_store.hpp"

namespace veskor::backend::documents {
namespace {

// White space as it shows up between the words of a surface: ASCII white
// space, NO-BREAK SPACE (C2 A0) and NARROW NO-BREAK SPACE (E2 80 AF).
std::size_t space_length(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') return 1;
  if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) return 2;
  if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
      static_cast<unsigned char>(s[i + 2]) == 0xAF) {
    return 3;
  }
  return 0;
}

}  // namespace

// Two findings are the same entity when their surfaces differ only in case
// (ASCII and the Latin-1 letters À to Þ) or in the white space between words,
// and they carry the same type.
std::string cluster_key(std::string_view surface, std::string_view pii_type) {
  std::string key;
  key.reserve(surface.size() + pii_type.size() + 1);
  bool pending_space = false;
  for (std::size_t i = 0; i < surface.size();) {
    if (const std::size_t n = space_length(surface, i)) {
      pending_space = !key.empty();
      i += n;
      continue;
    }
    if (pending_space) key.push_back(' ');
    pending_space = false;
    unsigned char c = static_cast<unsigned char>(surface[i]);
    if (c >= 'A' && c <= 'Z') {
      key.push_back(static_cast<char>(c + ('a' - 'A')));
      ++i;
    } else if (c == 0xC3 && i + 1 < surface.size()) {
      unsigned char next = static_cast<unsigned char>(surface[i + 1]);
      if (next >= 0x80 && next <= 0x9E && next != 0x97) next += 0x20;  // À-Þ except ×
      key.push_back(static_cast<char>(c));
      key.push_back(static_cast<char>(next));
      i += 2;
    } else {
      key.push_back(static_cast<char>(c));
      ++i;
    }
  }
  key.push_back('|');
  key.append(pii_type);
  return key;
}

}  // namespace veskor::backend::documents
