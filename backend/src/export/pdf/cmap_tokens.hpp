#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The tokens of a CMap (an embedded encoding CMap or a ToUnicode CMap).
namespace veskor::backend::exporting {

// Hex strings as <..>, numbers, array brackets and words; nothing else.
struct CMapToken {
  enum Kind { Hex, Number, Word } kind = Word;
  std::string text;         // the word ("[" and "]" too), or the hex string's bytes
  std::uint32_t value = 0;  // a number, or the hex string's last four bytes
};

std::vector<CMapToken> cmap_tokens(std::string_view cmap);

}  // namespace veskor::backend::exporting
