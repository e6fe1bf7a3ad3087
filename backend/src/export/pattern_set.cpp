/*
 * Builds the automaton in three passes: a trie grown from the strings, that trie flattened into
 * edge arrays plus a byte table for the start, then suffix links and nearest string ends found
 * breadth first. any_in then reads a text once, stopping at the first string end.
 */
#include "export/pattern_set.hpp"

#include <utility>

namespace veskor::backend::exporting {

PatternSet::PatternSet(const std::vector<std::string>& patterns) {
  // The trie, each node's children as (byte, node) pairs.
  std::vector<std::vector<std::pair<unsigned char, State>>> children(1);
  std::vector<bool> terminal(1, false);
  depth_.assign(1, 0);
  for (const std::string& pattern : patterns) {
    State node = kStart;
    for (const char c : pattern) {
      const auto byte = static_cast<unsigned char>(c);
      State child = kNone;
      // A linear scan of the node's children; when none matches, a new node is made with depth one
      // more than its parent's.
      for (const auto& [b, to] : children[node]) {
        if (b == byte) child = to;
      }
      if (child == kNone) {
        child = static_cast<State>(children.size());
        children[node].emplace_back(byte, child);
        children.emplace_back();
        terminal.push_back(false);
        depth_.push_back(depth_[node] + 1);
      }
      node = child;
    }
    // An empty string leaves node at the start, which is never marked; a duplicate marks the same
    // node again and adds nothing.
    if (node != kStart) terminal[node] = true;
  }

  const std::size_t nodes = children.size();
  edge_begin_.reserve(nodes + 1);
  // Nodes are numbered in creation order, so each node's edges land together and edge_begin_ only
  // ascends.
  for (State node = 0; node < nodes; ++node) {
    edge_begin_.push_back(static_cast<std::uint32_t>(edge_byte_.size()));
    for (const auto& [byte, to] : children[node]) {
      edge_byte_.push_back(byte);
      edge_to_.push_back(to);
    }
  }
  // This sentinel lets next read edge_begin_[state + 1] for the last node too.
  edge_begin_.push_back(static_cast<std::uint32_t>(edge_byte_.size()));
  // Bytes with no child of the start lead back to the start.
  from_start_.fill(kStart);
  for (const auto& [byte, to] : children[kStart]) from_start_[byte] = to;

  // Suffix links breadth first: a node's link is found from its parent's,
  // which is shallower and so known.
  fail_.assign(nodes, kStart);
  ends_.assign(nodes, kNone);
  std::vector<State> order;
  order.reserve(nodes);
  // Depth-one nodes keep the start as their link, so the walk begins with them; the start is never
  // queued, so its ends_ stays kNone.
  for (const auto& [byte, to] : children[kStart]) order.push_back(to);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const State node = order[k];
    // With "he" and "she", the link of "sh" is "h", and "h" reading 'e' gives "he", so "she" links
    // to "he"; "she" ends itself, and each_place reaches "he" through that link.
    ends_[node] = terminal[node] ? node : ends_[fail_[node]];
    for (const auto& [byte, to] : children[node]) {
      // next only reads links of shallower nodes, all set already in breadth-first order.
      fail_[to] = next(fail_[node], byte);
      order.push_back(to);
    }
  }
}

bool PatternSet::any_in(std::string_view text) const {
  State state = kStart;
  for (const char c : text) {
    state = next(state, static_cast<unsigned char>(c));
    if (ends_here(state)) return true;
  }
  return false;
}

}  // namespace veskor::backend::exporting
