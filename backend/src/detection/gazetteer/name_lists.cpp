#include "detection/gazetteer/name_lists.hpp"

#include "detection/gazetteer/embedded_lists.hpp"

namespace veskor::backend::detection::gazetteer {

NameLists::NameLists(std::string_view given, std::string_view family, std::string_view places) {
  load(given_, given, nullptr);
  load(family_, family, nullptr);
  load(places_, places, &long_place_starts_);
}

Mark NameLists::find(const Table& table, std::string_view word) {
  const auto it = table.find(word);
  return it == table.end() ? Mark::none : it->second;
}

void NameLists::load(Table& table, std::string_view text, std::unordered_set<std::string_view>* long_starts) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  table.reserve(lines);
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos || tab + 1 >= line.size()) continue;
    const std::string_view name = line.substr(0, tab);
    const Mark mark = line[tab + 1] == 'w' ? Mark::common_word : Mark::plain;
    table.emplace(name, mark);
    if (long_starts != nullptr) {
      const std::size_t space = name.find(' ');
      if (space != std::string_view::npos) long_starts->insert(name.substr(0, space));
    }
  }
}

const NameLists& name_lists() {
  static const NameLists lists(embedded_given_names(), embedded_family_names(), embedded_places());
  return lists;
}

}  // namespace veskor::backend::detection::gazetteer
