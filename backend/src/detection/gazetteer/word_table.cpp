/*
 * Maps words to marks with linear probing over a power-of-two slot array, storing each word only
 * as an offset and length into one shared base text. A zero length marks an empty slot, which is
 * why empty words are refused; insert stops filling while one slot is still free so every probe in
 * find reaches an empty slot.
 */
#include "detection/gazetteer/word_table.hpp"

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_hash.hpp"

namespace veskor::backend::detection::gazetteer {

WordTable::WordTable(std::string_view base, std::size_t expected) : base_(base) {
  std::size_t size = 16;
  while (size < expected + expected / 2) size *= 2;
  slots_.resize(size);
  // Because the size is a power of two, masking wraps probe indexes.
  mask_ = size - 1;
}

void WordTable::insert(std::string_view word, Mark mark) {
  // Lengths must fit the 16-bit field, and zero would read as an empty slot.
  if (word.empty() || word.size() > 0xFFFF) return;
  const auto hash = static_cast<std::uint32_t>(WordHash{}(word));
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    Slot& slot = slots_[i];
    if (slot.length == 0) {
      if (count_ + 1 >= slots_.size()) return;  // full: keep one slot empty so lookups end
      ++count_;
      // The offset comes from pointer distance, so `word` must lie inside base_.
      slot = Slot{hash, static_cast<std::uint32_t>(word.data() - base_.data()),
                  static_cast<std::uint16_t>(word.size()), mark};
      return;
    }
    // A duplicate ends the insert, keeping the first mark.
    if (slot.hash == hash && base_.substr(slot.offset, slot.length) == word) return;
  }
}

Mark WordTable::find(std::string_view word) const {
  if (word.empty() || word.size() > 0xFFFF) return Mark::none;
  const auto hash = static_cast<std::uint32_t>(WordHash{}(word));
  for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
    const Slot& slot = slots_[i];
    if (slot.length == 0) return Mark::none;
    // Hash and length are compared before the bytes to skip most mismatches cheaply.
    if (slot.hash == hash && slot.length == word.size() && base_.substr(slot.offset, slot.length) == word) {
      return slot.mark;
    }
  }
}

}  // namespace veskor::backend::detection::gazetteer
