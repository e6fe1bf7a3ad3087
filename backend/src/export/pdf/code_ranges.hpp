#pragma once

#include <cstdint>
#include <iterator>
#include <map>

// Values kept for ranges of character codes (or CIDs) rather than one entry
// a code: a font's /W [0 65535 500] is one range, not 65,536 entries. A
// range set later takes its codes from those set before (as a later width
// for a code wins); a range taken apart keeps its value in each piece.
namespace veskor::backend::exporting {

template <typename Value>
class CodeRanges {
 public:
  // Sets the codes first..last (inclusive) to `value`; answers how many
  // ranges it took apart or dropped on the way, the work beyond its own
  // entry.
  std::size_t set(std::uint32_t first, std::uint32_t last, const Value& value) {
    if (last < first) return 0;
    std::size_t work = 0;
    auto it = ranges_.lower_bound(first);
    // A range starting before `first` that reaches into it keeps its head,
    // and its tail when it reaches past `last`.
    if (it != ranges_.begin()) {
      auto before = std::prev(it);
      if (before->second.last >= first) {
        const Piece whole = before->second;
        before->second.last = first - 1;
        if (whole.last > last) ranges_.emplace_hint(it, last + 1, Piece{whole.last, whole.value});
        ++work;
      }
    }
    // Ranges starting inside first..last go, but for the tail of the last.
    while (it != ranges_.end() && it->first <= last) {
      const Piece piece = it->second;
      it = ranges_.erase(it);
      if (piece.last > last) it = ranges_.emplace_hint(it, last + 1, piece);
      ++work;
    }
    ranges_.emplace_hint(it, first, Piece{last, value});
    return work;
  }

  // The range holding `code`, if any.
  const Value* find(std::uint32_t code) const {
    auto it = ranges_.upper_bound(code);
    if (it == ranges_.begin()) return nullptr;
    --it;
    return code <= it->second.last ? &it->second.value : nullptr;
  }

  std::size_t size() const { return ranges_.size(); }
  bool empty() const { return ranges_.empty(); }

 private:
  struct Piece {
    std::uint32_t last;
    Value value;
  };
  std::map<std::uint32_t, Piece> ranges_;  // first code -> piece
};

}  // namespace veskor::backend::exporting
