#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Byte strings looked for all at once (an Aho-Corasick automaton): a text is
// read one byte at a time, once, however many strings there are. Building it
// costs about as much as reading the strings.
namespace veskor::backend::exporting {

class PatternSet {
 public:
  using State = std::uint32_t;
  static constexpr State kStart = 0;

  // Empty strings are left out (every text holds one).
  explicit PatternSet(const std::vector<std::string>& patterns = {});

  bool empty() const { return depth_.size() == 1; }

  // The state after reading `byte` in `state` (kStart before the first byte).
  State next(State state, unsigned char byte) const {
    while (state != kStart) {
      const std::uint32_t end = edge_begin_[state + 1];
      for (std::uint32_t e = edge_begin_[state]; e < end; ++e) {
        if (edge_byte_[e] == byte) return edge_to_[e];
      }
      state = fail_[state];
    }
    return from_start_[byte];
  }

  // Whether a string ends with the byte that led to `state`.
  bool ends_here(State state) const { return ends_[state] != kNone; }

  // Whether a string stands anywhere in `text`.
  bool any_in(std::string_view text) const;

  // Calls found(begin) for each place a string begins in `text`: every
  // string, every place (overlapping ones too), once per distinct string.
  template <typename Found>
  void each_place(std::string_view text, Found&& found) const {
    State state = kStart;
    for (std::size_t i = 0; i < text.size(); ++i) {
      state = next(state, static_cast<unsigned char>(text[i]));
      for (State at = ends_[state]; at != kNone; at = ends_[fail_[at]]) found(i + 1 - depth_[at]);
    }
  }

 private:
  static constexpr State kNone = UINT32_MAX;

  // The trie of the strings: a node's children in edge_begin_[node] ..
  // edge_begin_[node + 1]; the start's children also in a table of all bytes.
  std::vector<std::uint32_t> edge_begin_;
  std::vector<unsigned char> edge_byte_;
  std::vector<State> edge_to_;
  std::array<State, 256> from_start_{};
  std::vector<std::uint32_t> depth_;
  // The longest proper suffix of a node's string that is a node too.
  std::vector<State> fail_;
  // The node itself when it ends a string, else the nearest along its
  // suffixes that does, else kNone.
  std::vector<State> ends_;
};

}  // namespace veskor::backend::exporting
