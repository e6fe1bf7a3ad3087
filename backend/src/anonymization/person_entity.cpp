#include "anonymization/person_entity.hpp"

#include <optional>
#include <set>
#include <unordered_map>

#include "anonymization/project_mapping.hpp"
#include "anonymization/surface.hpp"

namespace veskor::backend::anonymization {

std::vector<PersonEntity> person_entities(std::string_view text, const std::vector<PersonMention>& mentions,
                                          const PersonIdentities& people,
                                          const std::function<bool(const std::string&)>& project_holds) {
  std::vector<PersonEntity> entities(mentions.size());
  // Per mention known by its surface alone: the sex of its salutation, 0 for none.
  std::vector<std::optional<char>> salutations(mentions.size());
  std::unordered_map<std::string, std::set<char>> sexes_met;  // normalised surface -> sexes
  for (std::size_t at = 0; at < mentions.size(); ++at) {
    const PersonMention& mention = mentions[at];
    if (std::optional<std::string> whole = people.whole_name_of(text, mention.byte_start, mention.byte_end)) {
      entities[at].surface = std::move(*whole);
      continue;
    }
    const std::string_view surface = text.substr(mention.byte_start, mention.byte_end - mention.byte_start);
    const std::optional<PersonName> name = parse_person_name(surface);
    if (!name || name->whole) continue;
    const char sex = salutation_sex(text, mention.byte_start, mention.byte_end);
    salutations[at] = sex;
    if (sex != 0) sexes_met[normalize_surface(surface)].insert(sex);
  }
  for (std::size_t at = 0; at < mentions.size(); ++at) {
    if (!salutations[at]) continue;
    const char sex = *salutations[at];
    const PersonMention& mention = mentions[at];
    const std::string_view surface = text.substr(mention.byte_start, mention.byte_end - mention.byte_start);
    const std::string plain = entity_key("PERSON", surface);
    const std::set<char>& met = sexes_met[normalize_surface(surface)];
    PersonEntity& entity = entities[at];
    if (sex != 0) {
      entity.sex = std::string(1, sex);
      // The project's entity of the surface without a sex becomes this
      // person's when no one is known under it by a sex yet.
      if (met.size() == 1 && project_holds(plain) && !project_holds(entity_key("PERSON", surface, "f")) &&
          !project_holds(entity_key("PERSON", surface, "m"))) {
        entity.plain_key = plain;
      }
    } else if (met.size() == 1) {
      entity.sex = std::string(1, *met.begin());
    } else if (met.empty() && !project_holds(plain)) {
      const bool woman = project_holds(entity_key("PERSON", surface, "f"));
      const bool man = project_holds(entity_key("PERSON", surface, "m"));
      if (woman != man) entity.sex = woman ? "f" : "m";
    }
  }
  return entities;
}

}  // namespace veskor::backend::anonymization
