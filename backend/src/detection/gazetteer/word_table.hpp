#pragma once

// A flat, open-addressed table from words to their mark, over words that live
// elsewhere (the embedded lists): one probe sequence in one array per lookup.

#include <cstdint>
#include <string_view>
#include <vector>

namespace veskor::backend::detection::gazetteer {

enum class Mark : char;

class WordTable {
 public:
  // `base` holds every word that will be inserted; `expected` sizes the table.
  WordTable(std::string_view base, std::size_t expected);

  // `word` must lie inside `base`; a word already present keeps its mark.
  void insert(std::string_view word, Mark mark);
  // The mark of `word` (any text), or Mark::none.
  Mark find(std::string_view word) const;

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t offset = 0;
    std::uint16_t length = 0;  // 0: empty
    Mark mark{};
  };
  std::string_view base_;
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace veskor::backend::detection::gazetteer
