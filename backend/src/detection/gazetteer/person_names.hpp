#pragma once

// People's names found through the name lists and their context: a given name
// before a family name or an unknown capitalised word, initials, names after a
// label ("Kontoinhaber:"), a greeting or in the signature line under a closing
// formula, and a family name alone once the whole name stood in the text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"
#include "detection/kept_person.hpp"
#include "detection/overlap.hpp"

namespace veskor::backend::detection::gazetteer {

// What stands before a word and makes a name there likely.
enum class NameCue {
  none,
  label,       // "Kontoinhaber:", "Name:", "gez."
  greeting,    // "Dear", "Hallo", "Liebe"
  salutation,  // "Herr", "Frau", "Mr.", "Dr."
  office,      // an office alone: "Kreisbrandmeister", "Beigeordnete", "Ministerialrat a. D."
  introduction,  // "My name is", "I am", "Ich heiße", "my friend is"
};

// The cue that `before` (the word before `first`, if any) gives `first`.
NameCue cue_before(std::string_view text, const NameLists& lists, const std::optional<Word>& before,
                   const Word& first);

// A person's name that starts at `first`, if the lists and the context make
// one; `before` is the word before it, if any.
std::optional<Candidate> person_at(std::string_view text, const NameLists& lists, const Word& first,
                                   const std::optional<Word>& before);

// The signers' names on the first line with text after the line that
// `closing` (the last word of a closing formula such as "Mit freundlichen
// Grüßen") ends, each of them where "und", "and" or "&" joins them
// ("Jannes und Frauke"); none when the line is no names.
std::vector<Candidate> signature_after(std::string_view text, const NameLists& lists, const Word& closing);

// Family names standing alone, once a whole name with that family name was
// found (`found` holds every candidate so far) or kept by the user in another
// document of the project (`kept_people`, each counted as sure as it is);
// appends them to `found`. A long text is searched in parts on up to
// `threads` threads.
void add_family_name_mentions(std::string_view text, const NameLists& lists, std::vector<Candidate>& found,
                              unsigned threads = 1, const std::vector<KeptPerson>& kept_people = {});

// "Frau Schröders Teamleiter": a person found with the genitive "s" of a
// family name (one the lists know or one found in the text) ends before it,
// so the name is the same as where it stands alone.
void trim_genitives(std::string_view text, const NameLists& lists, std::vector<Candidate>& found);

}  // namespace veskor::backend::detection::gazetteer
