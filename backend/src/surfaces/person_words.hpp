#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The words a person's name is written with, as the anonymization reads a
// name and as an export looks for its parts.
namespace veskor::backend::surfaces {

// Whether a word (lower case, without its period) is a salutation or title
// written before a name: "herr", "mrs", "dr", ...
bool is_name_title(std::string_view folded_word);

// Whether a word (lower case) is a particle of a family name: "von", "van", "de", ...
bool is_name_particle(std::string_view folded_word);

// The parts of a person's name as written that name the person on their
// own: each given name written out and the family name ("Herr Dr. Anna
// von Berg" has "Anna" and "Berg"; "Berg, Anna" the same). Salutations,
// titles, particles and initials are left out; distinct parts, in order.
std::vector<std::string> person_name_parts(std::string_view surface);

// The family name of a person's name as written: the part before its comma
// ("Berg, Anna"), else its last part ("Herr Dr. Anna von Berg" has "Berg");
// empty when the name has no part of its own.
std::string person_family_name(std::string_view surface);

// Where a name written without spaces changes from a lower-case letter to an
// upper-case one ("AnnaZimtschnecke" at 4): byte offsets, in order. Names of
// bookmarks and anchors join a person's names so.
std::vector<std::size_t> case_breaks(std::string_view text);

// The text with a space at each of its case breaks ("Anna Zimtschnecke").
std::string broken_at_case_changes(std::string_view text);

}  // namespace veskor::backend::surfaces
