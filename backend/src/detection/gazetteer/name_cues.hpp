#pragma once

// What around a word says a person's name stands there when the name lists
// do not know it: the titles and office nouns after a salutation ("Herr
// Direktor", "Frau Dipl.-Kffr."), greetings of more than one word ("Grüß
// Gott", "Guten Morgen"), the comma after a greeting's addressee, a speaker
// who names themselves ("Rebecca here", "hier ist Hauke") and the speaker of
// a chat line ("[08:41] Tjark:"); and words written like abbreviations
// ("RdNr"), which are no name.

#include <cstddef>
#include <string_view>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"

namespace veskor::backend::detection::gazetteer {

// Whether `word` belongs to a salutation and its titles: a title word
// ("Herr", "Dr", "Mag"), or an office or role noun ("Direktor", "Kollegin")
// or an abbreviation joined to a title ("Kffr." of "Dipl.-Kffr.") that
// follows one.
bool in_salutation(std::string_view text, const NameLists& lists, const Word& word);
// The same; `office` tells whether `word` is an office or role noun that no
// salutation or title comes before ("Kreisbrandmeister Rieken", "Beigeordnete
// Imke Sievers"), which is a cue of its own.
bool in_salutation(std::string_view text, const NameLists& lists, const Word& word, bool& office);

// "Kffr." of "Dipl.-Kffr.", "Ing." of "Dr.-Ing.": a word after a hyphen
// that ends with a period, the second half of a title.
bool is_joined_abbreviation(std::string_view text, const Word& word);

// "RdNr", "Nr", "Hrsg": a word with a part (between capitals) that has no
// vowel, the shape of an abbreviation ("McGray" is a name).
bool is_abbreviation_shaped(std::string_view word);

// Whether the initial `initial` ("B." of "z. B.", "A." of "a. A.", "T." of
// "z. T.", "S." of "i. S. d.") belongs to an abbreviation of letters with
// periods of which one is lower case: never a person's initial.
bool in_letter_abbreviation(std::string_view text, const Word& initial);

// Whether a greeting ends with `word`: "Hallo", "Dear", "Grüß Gott", "Guten
// Morgen", "Good morning".
bool ends_greeting(std::string_view text, const Word& word);

// How a greeting opens the line before `first`: not at all, right before it
// ("Hallo", "Dear", "Sehr geehrte"), or with a salutation and its titles
// between ("Liebe Frau", "Sehr geehrter Herr Dr.", "Dear Mr").
enum class GreetingBefore { none, greeting, salutation };
GreetingBefore greeting_before(std::string_view text, const NameLists& lists, const Word& first);

// Whether `first` follows the comma after a greeting's addressee: "Jörn" in
// "Lieber Herr Pahl, Jörn und ich" or "Sehr geehrter Herr Pahl, Jörn und
// ich", "Rebecca" in "Hi Tim, Rebecca here".
bool after_greeting_comma(std::string_view text, const Word& first);

// Whether the words after a name that ends at `end` say that the one named
// is speaking: "Rebecca here.", "Bartholomew speaking", "Hauke hier,".
bool speaker_follows(std::string_view text, std::size_t end);

// Whether `word` ends a phrase by which a speaker names themselves before
// their name: "hier ist", "Hier spricht".
bool ends_speaker_phrase(std::string_view text, const Word& word);

// Whether the line before `begin` is a time stamp alone, as a chat or a
// transcript writes it before the speaker: "[08:41] ", "08:41:15 - ".
bool after_time_stamp(std::string_view text, std::size_t begin);

}  // namespace veskor::backend::detection::gazetteer
