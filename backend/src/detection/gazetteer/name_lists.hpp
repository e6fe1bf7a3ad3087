#pragma once

// Hash lookups into the embedded given-name, family-name and place lists.

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace veskor::backend::detection::gazetteer {

// How a list knows a word: not at all, as a plain name, or as a name that is
// also a common word (which needs more evidence around it).
enum class Mark : char { none = 0, plain = 's', common_word = 'w' };

class NameLists {
 public:
  // Parses "<name>\t<mark>" lines; the views point into the given texts.
  NameLists(std::string_view given, std::string_view family, std::string_view places);

  Mark given(std::string_view word) const { return find(given_, word); }
  Mark family(std::string_view word) const { return find(family_, word); }
  Mark place(std::string_view name) const { return find(places_, name); }
  // Whether some place name of several words starts with this word.
  bool starts_long_place(std::string_view word) const { return long_place_starts_.contains(word); }

 private:
  using Table = std::unordered_map<std::string_view, Mark>;
  static Mark find(const Table& table, std::string_view word);
  static void load(Table& table, std::string_view text, std::unordered_set<std::string_view>* long_starts);

  Table given_;
  Table family_;
  Table places_;
  std::unordered_set<std::string_view> long_place_starts_;
};

// The lists compiled into the program, parsed on first use.
const NameLists& name_lists();

}  // namespace veskor::backend::detection::gazetteer
