#pragma once

// Small fixed word sets that give a name or a place its context: words that
// start sentences rather than names, salutations and titles, labels before a
// name, closing formulas, prepositions before a place.

#include <string_view>

namespace veskor::backend::detection::gazetteer {

// Capitalised function words, pronouns, titles and letter phrases that are
// never a name of their own ("Die", "Sehr", "Dear", "Herr", "Dr").
bool is_stop_word(std::string_view word);
// Months, weekdays and holidays in German and English.
bool is_calendar_word(std::string_view word);
// "von", "van", "de", "der", "zu", ...: lower-case words inside a name.
bool is_name_particle(std::string_view word);
// Titles and salutations before a name ("Herr", "Frau", "Dr", "Prof", "Mr").
bool is_title_word(std::string_view word);
// English offices and ranks that stand before a name like a title
// ("Alderman", "Principal", "Inspector", "Reverend").
bool is_english_office(std::string_view word);
// The role of a party or witness in a court decision ("Kläger", "Zeugin"),
// which is followed by the person's initial where the decision hides the name.
bool is_party_role(std::string_view word);
// Salutations that may stand before an initial ("Herr M.", "Mrs. K.").
bool is_salutation(std::string_view word);
// Greetings that start a letter or a message, or end one ("Dear", "Hallo",
// "Liebe", "Tschüss").
bool is_greeting(std::string_view word);
// Who a greeting addresses when it is no person ("Hallo Team,", "Hi all").
bool is_greeting_addressee(std::string_view word);
// Roles of a chat or a system that speak before a colon as a person would
// ("Admin:", "Moderator:", "Bot:").
bool is_chat_role(std::string_view word);
// Labels that a name follows after a colon ("Kontoinhaber:", "Name:").
bool is_name_label(std::string_view word);
// Labels of a field before its colon, in any case ("IBAN:", "BIC:", "NINO:",
// "Steuer-ID:", "Tel.:", "E-Mail:", "Betreff:", "Admin:"): a column header or
// a type the detector knows, a cue of its number patterns, a field of a
// letter's head or a role of a chat. Never a speaker, whatever name the
// lists know with its letters ("Iban", "Nino").
bool is_field_label(std::string_view word);
// The last word of a closing formula ("Grüßen", "regards", "Sincerely").
bool is_closing_word(std::string_view word);
// Prepositions before a place ("in", "aus", "nach").
bool is_place_preposition(std::string_view word);
// Words that make a place the name of its administration ("Stadt Münster",
// "Landkreis Göttingen").
bool is_local_authority_word(std::string_view word);
// Rivers, regions and heights that follow a town's name after "am", "im",
// "an der" ("Frankfurt am Main", "Freiburg im Breisgau").
bool is_place_region(std::string_view word);
// Street type words that end a street's name ("Baker Street", "Am Weg").
bool is_street_word(std::string_view word);
// The English street types written out ("Road", "Way", "Gardens"; not
// "Rd."): a name before one is the street's ("Prince Albert Road", "Edith
// Cavell Way"), not a person's or a place's.
bool is_english_street_type(std::string_view word);
// Compass points, features of the land and saints' titles that open the name
// of a region, a lake, a mountain or a town ("West Bengal", "Lake Arenal",
// "Mauna Kea", "San Diego").
bool is_place_opener(std::string_view word);
// Areas a name of their own follows ("Van Zandt County", "Orleans Parish").
bool is_area_word(std::string_view word);
// Words before a street name that is also a place ("Am Weidenbach 2").
bool is_street_opener(std::string_view word);
// Ends like a German abstract noun ("-ung", "-heit", "-schaft"), no surname.
bool has_noun_ending(std::string_view word);

}  // namespace veskor::backend::detection::gazetteer
