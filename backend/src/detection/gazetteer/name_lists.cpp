#include "detection/gazetteer/name_lists.hpp"

#include <algorithm>

#include "detection/gazetteer/embedded_lists.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

std::size_t line_count(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Calls `entry(name, mark)` for each "<name>\t<mark>" line.
template <typename Entry>
void for_each_entry(std::string_view text, Entry entry) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos || tab + 1 >= line.size()) continue;
    entry(line.substr(0, tab), line[tab + 1] == 'w' ? Mark::common_word : Mark::plain);
  }
}

}  // namespace

NameLists::NameLists(std::string_view given, std::string_view family, std::string_view places,
                     std::string_view common_words, std::string_view given_name_sex)
    : given_(given, line_count(given)),
      family_(family, line_count(family)),
      places_(places, line_count(places)),
      long_place_starts_(places, line_count(places) / 4),
      common_words_(common_words, line_count(common_words)),
      sexes_(given_name_sex, line_count(given_name_sex)) {
  for_each_entry(given, [&](std::string_view name, Mark mark) { given_.insert(name, mark); });
  for_each_entry(family, [&](std::string_view name, Mark mark) { family_.insert(name, mark); });
  for_each_entry(common_words, [&](std::string_view word, Mark mark) { common_words_.insert(word, mark); });
  // "<name>\t<f|m>": kept as the letter itself.
  std::size_t at = 0;
  while (at < given_name_sex.size()) {
    std::size_t end = given_name_sex.find('\n', at);
    if (end == std::string_view::npos) end = given_name_sex.size();
    const std::string_view line = given_name_sex.substr(at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos || tab + 1 >= line.size()) continue;
    if (line[tab + 1] == 'f' || line[tab + 1] == 'm') sexes_.insert(line.substr(0, tab), static_cast<Mark>(line[tab + 1]));
  }
  for_each_entry(places, [&](std::string_view name, Mark mark) {
    places_.insert(name, mark);
    const std::size_t space = name.find(' ');
    if (space != std::string_view::npos) long_place_starts_.insert(name.substr(0, space), Mark::plain);
  });
}

const NameLists& name_lists() {
  static const NameLists lists(embedded_given_names(), embedded_family_names(), embedded_places(),
                               embedded_common_words(), embedded_given_name_sex());
  return lists;
}

}  // namespace veskor::backend::detection::gazetteer
