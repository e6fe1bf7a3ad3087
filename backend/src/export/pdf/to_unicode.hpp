#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A font's ToUnicode CMap: the text each character code stands for
// (bfchar and bfrange entries, a range's destination counted on or given
// as an array).
namespace veskor::backend::exporting {

class ToUnicodeMap {
 public:
  // Nothing when the CMap maps no code.
  static std::optional<ToUnicodeMap> parse(std::string_view cmap);

  // The text (UTF-8) of the code of `length` bytes; nothing when unmapped.
  std::optional<std::string> text_of(int length, std::uint32_t code) const;
  // The code lengths its entries are written in (1 to 4 bytes).
  const std::vector<int>& lengths() const { return lengths_; }

 private:
  struct Range {
    std::uint32_t low = 0, high = 0;
    std::string first;  // UTF-16BE of `low`, counted on through the range
  };
  using Key = std::pair<int, std::uint32_t>;  // code length, code

  // Adds a code's text unless the code has one already (the first entry
  // for a code counts); `codes()` counts the codes held.
  void add_code(Key key, std::string text);
  std::size_t codes();
  // Sorted by key, one entry a code: written in the CMap's order while it
  // is read, sorted and rid of later entries of a code at need.
  void settle();

  std::vector<std::pair<Key, std::string>> codes_;  // UTF-8
  std::size_t settled_ = 0;                          // codes_[0, settled_) sorted, one a code
  std::map<Key, Range> ranges_;  // by (length, high)
  std::vector<int> lengths_;
};

}  // namespace veskor::backend::exporting
