#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "anonymization/person_identity.hpp"

namespace veskor::backend::anonymization {

// A person's name found in a text, by its bytes.
struct PersonMention {
  std::size_t byte_start = 0;
  std::size_t byte_end = 0;
};

// What a person's mention is the entity of, besides its type.
struct PersonEntity {
  std::string surface;  // the whole name it stands for; empty: its own surface
  std::string sex;      // "f" or "m" for a person known only by this surface, else empty
  // The entity key of the surface without a sex, which a project kept before
  // people were told apart by sex, when this mention is the first to say
  // whose it is: the entity takes that sex from now on.
  std::string plain_key;
};

// Per mention of `text`: a mention of the whole name it stands for is that
// name's ("Herr Schröder" is Klaus Schröder). One written without a given
// name in full that stands for no whole name ("Quast", "A. Quast") is known
// by its surface alone; after a salutation it is the person of that sex:
// "Frau Quast" and "Herr Quast" are two people, in every document of the
// project. Without a salutation it is the person of the one sex met under
// that surface in the document, else in the project; with both sexes met, or
// an entity of the surface without a sex kept, it is that entity.
// `project_holds` tells whether the project's mapping holds an entity key.
std::vector<PersonEntity> person_entities(std::string_view text, const std::vector<PersonMention>& mentions,
                                          const PersonIdentities& people,
                                          const std::function<bool(const std::string&)>& project_holds);

}  // namespace veskor::backend::anonymization
