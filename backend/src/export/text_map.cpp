/*
 * Builds a read text piece by piece, each piece holding its place in the text and, unless made up,
 * the target and offset it came from. `edits_for` maps byte spans of the read text back onto those
 * targets, and `apply_edits` writes the resulting edits into the target values. Edits only make
 * sense against the values the map was built from.
 */
#include "export/text_map.hpp"

#include <algorithm>

namespace veskor::backend::exporting {

void TextMap::add(int target, std::string_view text, std::size_t target_begin) {
  // Empty text adds no piece, so a non-empty text always has a last piece for `trim_back`.
  if (text.empty()) return;
  pieces_.push_back({text_.size(), text_.size() + text.size(), target, target_begin});
  text_ += text;
}

void TextMap::add_made_up(std::string_view text) { add(-1, text, 0); }

void TextMap::append(const TextMap& other) {
  const std::size_t shift = text_.size();
  for (TextPiece piece : other.pieces_) {
    piece.text_begin += shift;
    piece.text_end += shift;
    pieces_.push_back(piece);
  }
  text_ += other.text_;
}

// A piece whose range shrinks to nothing is dropped, so its text is not edited.
void TextMap::trim_back(char c) {
  while (!text_.empty() && text_.back() == c) {
    text_.pop_back();
    TextPiece& last = pieces_.back();
    if (--last.text_end == last.text_begin) pieces_.pop_back();
  }
}

void TextMap::replace_chars(char from, char to) { std::replace(text_.begin(), text_.end(), from, to); }

std::vector<TargetEdit> TextMap::edits_for(const std::vector<ByteSpan>& spans, std::size_t& unplaced) const {
  std::vector<TargetEdit> edits;
  unplaced = 0;
  for (const ByteSpan& span : spans) {
    // This finds the first piece ending after the span's start; pieces stay ordered because they
    // are only appended.
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), span.begin,
                               [](std::size_t at, const TextPiece& p) { return at < p.text_end; });
    bool placed = false;
    for (; it != pieces_.end() && it->text_begin < span.end; ++it) {
      if (it->target < 0) continue;
      const std::size_t from = std::max(span.begin, it->text_begin);
      const std::size_t to = std::min(span.end, it->text_end);
      // Offsets carry over linearly. For example, span [5,9) over piece [3,8) with target_begin 10
      // gives target bytes [12,15).
      edits.push_back({it->target, it->target_begin + (from - it->text_begin),
                       it->target_begin + (to - it->text_begin), placed ? std::string() : span.placeholder});
      placed = true;
    }
    if (!placed) ++unplaced;
  }
  return edits;
}

void apply_edits(std::vector<std::string>& values, std::vector<TargetEdit> edits) {
  // Within a target, edits run from the highest begin down, so earlier offsets stay valid after a
  // replacement changes the length.
  std::sort(edits.begin(), edits.end(), [](const TargetEdit& a, const TargetEdit& b) {
    return a.target != b.target ? a.target < b.target : a.begin > b.begin;
  });
  for (const TargetEdit& edit : edits) {
    std::string& value = values.at(static_cast<std::size_t>(edit.target));
    value.replace(edit.begin, edit.end - edit.begin, edit.text);
  }
}

}  // namespace veskor::backend::exporting
