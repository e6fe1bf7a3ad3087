#include "anonymization/person_entity.hpp"

#include <optional>
#include <set>
#include <unordered_map>

#include "anonymization/project_mapping.hpp"
#include "anonymization/surface.hpp"
#include "detection/gazetteer/name_cues.hpp"

namespace veskor::backend::anonymization {

namespace {

// A name greeted and the name that opens the sentence after the greeting's
// comma: "Dear Mr. Chen, Chen Jianguo will sign.", "Hallo Anna, Anna Meier
// kommt auch." (only blanks and the comma between them).
bool greeted_then_named(std::string_view text, const PersonMention& greeted, const PersonMention& named) {
  const std::size_t from = greeted.byte_end;
  const std::size_t to = named.byte_start;
  if (from > to) return false;
  const detection::gazetteer::Word first{.begin = named.byte_start, .end = named.byte_end};
  if (!detection::gazetteer::after_greeting_comma(text, first)) return false;
  bool comma = false;
  for (std::size_t at = from; at < to; ++at) {
    const char c = text[at];
    if (c == ',' && !comma) {
      comma = true;
    } else if (c != ' ' && c != '\t') {
      return false;
    }
  }
  return comma;
}

// A short mention (no given name written out) with the salutation written
// with it, as the text names it: its normalised surface and the sex.
std::string short_mention_key(std::string_view text, const PersonMention& mention) {
  const std::string_view surface = text.substr(mention.byte_start, mention.byte_end - mention.byte_start);
  return normalize_surface(surface) + '\x1f' + salutation_sex(text, mention.byte_start, mention.byte_end);
}

}  // namespace

std::vector<PersonEntity> person_entities(std::string_view text, const std::vector<PersonMention>& mentions,
                                          const PersonIdentities& people,
                                          const std::function<bool(const std::string&)>& project_holds) {
  std::vector<PersonEntity> entities(mentions.size());
  // Per mention known by its surface alone: the sex of its salutation, 0 for none.
  std::vector<std::optional<char>> salutations(mentions.size());
  std::unordered_map<std::string, std::set<char>> sexes_met;  // normalised surface -> sexes
  std::vector<std::optional<std::string>> wholes(mentions.size());
  for (std::size_t at = 0; at < mentions.size(); ++at) {
    wholes[at] = people.whole_name_of(text, mentions[at].byte_start, mentions[at].byte_end);
  }
  // "Dear Mr. Chen, Chen Jianguo will sign.": the one a greeting addresses
  // is not the one the sentence after it speaks of, so the short one of the
  // two is not the whole name beside it, here or anywhere else in the text.
  std::set<std::pair<std::string, std::string>> apart;  // short mention key, whole name (normalised)
  auto whole_of = [&](std::size_t at) {
    if (wholes[at]) return normalize_surface(*wholes[at]);
    const std::string_view surface =
        text.substr(mentions[at].byte_start, mentions[at].byte_end - mentions[at].byte_start);
    const std::optional<PersonName> name = parse_person_name(surface);
    return name && name->whole ? normalize_surface(surface) : std::string();
  };
  for (std::size_t at = 0; at + 1 < mentions.size(); ++at) {
    if (!greeted_then_named(text, mentions[at], mentions[at + 1])) continue;
    for (const auto& [short_one, whole_one] : {std::pair{at, at + 1}, std::pair{at + 1, at}}) {
      if (!wholes[short_one]) continue;
      const std::string whole = whole_of(whole_one);
      if (!whole.empty() && normalize_surface(*wholes[short_one]) == whole) {
        apart.emplace(short_mention_key(text, mentions[short_one]), whole);
      }
    }
  }
  for (std::size_t at = 0; at < mentions.size(); ++at) {
    const PersonMention& mention = mentions[at];
    if (wholes[at] && !apart.contains({short_mention_key(text, mention), normalize_surface(*wholes[at])})) {
      entities[at].surface = std::move(*wholes[at]);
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
