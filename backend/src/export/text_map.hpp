#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export/text_spans.hpp"

namespace veskor::backend::exporting {

// Text read from a structured file, with where each piece of it came from:
// a piece is either a stretch of one writable target (the value of an XML
// text node, a run of source bytes) or separator text the reader made up
// (a line break for a paragraph end) that has no place of its own.
struct TextPiece {
  std::size_t text_begin = 0;
  std::size_t text_end = 0;
  int target = -1;  // -1: made-up text
  std::size_t target_begin = 0;
};

// An edit of one target: bytes [begin, end) of its value become `text`.
struct TargetEdit {
  int target = 0;
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;
};

class TextMap {
 public:
  const std::string& text() const { return text_; }
  const std::vector<TextPiece>& pieces() const { return pieces_; }

  // Appends text that stands at `target_begin` in the target's value.
  void add(int target, std::string_view text, std::size_t target_begin = 0);
  void add_made_up(std::string_view text);
  void append(const TextMap& other);
  // Drops trailing occurrences of the character.
  void trim_back(char c);
  // Replaces characters in place (same length), such as line breaks in a table cell.
  void replace_chars(char from, char to);

  // The edits that replace the spans: the placeholder goes into the first
  // target the span touches, the rest of the span's target text is removed;
  // made-up text stays. `unplaced` counts spans that touch no target.
  std::vector<TargetEdit> edits_for(const std::vector<ByteSpan>& spans, std::size_t& unplaced) const;

 private:
  std::string text_;
  std::vector<TextPiece> pieces_;
};

// Applies edits (non-overlapping within each target) to string values.
void apply_edits(std::vector<std::string>& values, std::vector<TargetEdit> edits);

}  // namespace veskor::backend::exporting
