#pragma once

#include <cstddef>
#include <string_view>

// Where a person's name the user kept stands again in a document, and whether
// that place names the person too: what a confirmation carries over to, in
// the review and in the anonymization alike.
namespace veskor::backend::surfaces {

// Whether the bytes [begin, end) of `text`, where the folded form of the
// person's name `surface` was found, are that name: not a part of a
// hyphenated compound ("Willy-Brandt-Allee"); a name of several words in
// any case; a name of one word written as the surface or set in capitals
// ("winter", "the baker" are words), and, where it is also a place, a
// common word or a noun ("Kammer", "Winter", "Baker"), only with a person
// cue around it as detection asks ("Frau Kammer", "Kammer sagte") or a mark
// glued to it as an author line sets one ("Müller²", "Lee_3").
bool names_the_person(std::string_view text, std::size_t begin, std::size_t end, std::string_view surface);

}  // namespace veskor::backend::surfaces
