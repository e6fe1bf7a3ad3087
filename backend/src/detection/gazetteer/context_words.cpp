/*
 * Answers membership questions over fixed word lists that the name and place detectors use as
 * context. Each predicate builds its set once, on its first call, as a function-local static of
 * views into string literals, so the views stay valid for the whole run and later calls only hash
 * and compare. Lookups are exact and case-sensitive, which is why several lists spell a word in
 * more than one case. Only is_field_label normalises its input, and it also consults the known PII
 * types and the column-header cues.
 */
#include "detection/gazetteer/context_words.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <unordered_set>

#include "detection/column_cues.hpp"
#include "detection/gazetteer/word_hash.hpp"
#include "detection/match_anchors.hpp"
#include "detection/pii_types.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

using WordSet = std::unordered_set<std::string_view, WordHash>;

// A word listed twice, such as "Mit" or "An" among the stop words, is stored once.
WordSet make(std::initializer_list<std::string_view> words) { return WordSet(words); }

}  // namespace

bool is_stop_word(std::string_view word) {
  // Built on the first call; the language makes that initialisation run once even when threads
  // call at the same time.
  static const WordSet words = make({
      "Der", "Die", "Das", "Den", "Dem", "Des", "Ein", "Eine", "Einer", "Eines", "Einem", "Einen", "Und", "Oder",
      "Aber", "Doch", "Wir", "Sie", "Er", "Es", "Ich", "Du", "Ihr", "Ihre", "Ihren", "Ihrem", "Ihrer", "Ihnen",
      "Uns", "Unser", "Unsere", "Unseren", "Mein", "Meine", "Dein", "Sein", "Seine", "Mit", "Von", "Vom", "Bei",
      "Beim", "Für", "Auf", "Aus", "Nach", "Zu", "Zur", "Zum", "Im", "In", "Am", "An", "Als", "Wenn", "Dass",
      "Ob", "Wie", "Was", "Wer", "Wo", "Bitte", "Danke", "Vielen", "Sehr", "Geehrte", "Geehrter", "Liebe",
      "Lieber", "Hallo", "Herr", "Herrn", "Frau", "Dr", "Prof", "Dipl", "Ing", "Anlage", "Anlagen", "Betreff",
      "Datum", "Seite", "Hiermit", "Gern", "Gerne", "Leider", "Anbei", "Damit", "Dabei", "Dazu", "Diese",
      "Dieser", "Dieses", "Jede", "Jeder", "Alle", "Kein", "Keine", "Nicht", "Noch", "Nur", "Auch", "So",
      "Da", "Dann", "Denn", "Weil", "Herzliche", "Freundliche", "Grüße", "Grüßen", "Gruß", "Mit", "Ohne",
      "The", "A", "An", "And", "Or", "But", "We", "You", "He", "She", "It", "I", "They", "Our", "Your", "My",
      "His", "Her", "Their", "This", "That", "These", "Those", "With", "From", "For", "To", "On", "At", "By",
      "Of", "As", "If", "When", "Dear", "Hi", "Hello", "Mr", "Mrs", "Ms", "Miss", "Sir", "Madam", "Thank",
      "Thanks", "Please", "Best", "Kind", "Regards", "Sincerely", "Yours", "Re", "Subject", "Date", "Page",
      "Attn", "Enclosure", "Enclosures", "Dept", "Ltd", "Inc", "GmbH", "AG", "KG", "Co", "St", "Nr", "No",
  });
  // Exact match only: "Die" is a stop word, "DIE" and "die" are not.
  return words.contains(word);
}

// German and English spellings share one set; "April", "August", "September" and "November" are
// listed once for both.
bool is_calendar_word(std::string_view word) {
  static const WordSet words = make({
      "Januar", "Jänner", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
      "November", "Dezember", "January", "February", "March", "May", "June", "July", "October", "December",
      "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonnabend", "Sonntag", "Monday",
      "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday", "Ostern", "Pfingsten", "Weihnachten",
      "Easter", "Christmas",
  });
  return words.contains(word);
}

bool is_name_particle(std::string_view word) {
  // Each is a short word of a few first letters: most words need no lookup.
  if (word.size() < 2 || word.size() > 5) return false;
  // Every listed particle has two to five letters and starts with one of these six letters, so the
  // filter turns away no listed word. Capitalised forms such as "Von" or "De" are never particles.
  const char first = word[0];
  if (first != 'v' && first != 'd' && first != 'z' && first != 'l' && first != 't' && first != 'o') return false;
  static const WordSet words = make({"von", "van", "de", "der", "den", "zu", "zum", "zur", "vom", "di", "da",
                                     "du", "del", "della", "dos", "la", "le", "ten", "ter", "op"});
  return words.contains(word);
}

// No stemming is done, so each inflected form is an entry of its own ("Kläger", "Klägers").
bool is_party_role(std::string_view word) {
  static const WordSet words = make({"Kläger", "Klägerin", "Klägers", "Beklagte", "Beklagter", "Beklagten",
                                     "Zeuge", "Zeugin", "Zeugen", "Geschäftsführer", "Geschäftsführerin",
                                     "Antragsteller", "Antragstellerin", "Antragsgegner", "Antragsgegnerin",
                                     "Angeklagte", "Angeklagter", "Angeklagten", "Betroffene", "Betroffener",
                                     "Betroffenen", "Erblasser", "Erblasserin", "Schuldner", "Schuldnerin"});
  return words.contains(word);
}

// Degree parts ("med", "jur", "rer", "nat") are stored in lower case and the titles capitalised,
// each matching only in that case.
bool is_title_word(std::string_view word) {
  static const WordSet words = make({"Herr", "Herrn", "Frau", "Dr", "Prof", "Professor", "Professorin", "Dipl",
                                     "Ing", "med", "jur", "rer", "nat", "Mr", "Mrs", "Ms", "Miss", "Mx", "Sir",
                                     "Dame", "Doktor", "Mag", "MMag", "DDr", "Univ", "Priv", "Doz", "Bakk"});
  return words.contains(word);
}

// Ranks and offices only, each capitalised; personal titles such as "Mr" are answered by
// is_title_word instead.
bool is_english_office(std::string_view word) {
  static const WordSet words = make({
      "Alderman", "Alderwoman", "Councillor", "Councilor", "Councilman", "Councilwoman", "Mayor", "Principal",
      "Headteacher", "Headmaster", "Headmistress", "Inspector", "Constable", "Sergeant", "Detective",
      "Superintendent", "Officer", "Captain", "Colonel", "Lieutenant", "Commander", "Admiral", "Corporal",
      "Brigadier", "Judge", "Justice", "Magistrate", "Sheriff", "Senator", "Governor", "Congressman",
      "Congresswoman", "Ambassador", "Minister", "Chancellor", "Chairman", "Chairwoman", "Chairperson",
      "Bishop", "Archbishop", "Reverend", "Rev", "Pastor", "Rabbi", "Imam", "Vicar",
      "Nurse", "Matron", "Registrar", "Coroner", "Commissioner", "Provost", "Rector", "Warden",
      // Their abbreviations, with or without a period.
      "Cllr", "Sgt", "Insp", "Supt", "Capt", "Cpl", "Cdr", "Lt", "Det"});
  return words.contains(word);
}

// A subset of is_title_word's entries: academic titles such as "Dr" and "Prof" are left out, so
// only forms of address count.
bool is_salutation(std::string_view word) {
  static const WordSet words = make({"Herr", "Herrn", "Frau", "Mr", "Mrs", "Ms", "Miss"});
  return words.contains(word);
}

// Openings and sign-offs ("Tschüss", "Ciao") share one set, so the answer does not tell which end
// of a message the word belongs to.
bool is_greeting(std::string_view word) {
  static const WordSet words = make({"Dear", "Hallo", "Hello", "Hi", "Hey", "Liebe", "Lieber", "Servus", "Moin",
                                     "Grüezi", "Hej", "Tschüss", "Tschüs", "Ciao"});
  return words.contains(word);
}

// "Team", "Support" and "Admin" are in is_chat_role too, so those words answer true to both.
bool is_greeting_addressee(std::string_view word) {
  static const WordSet words = make({"Team", "Welt", "Leute", "Kollegen", "Kolleginnen", "Zusammen", "Alle",
                                     "Freunde", "Damen", "Herren", "Nachbarn", "Eltern", "Kinder", "Support",
                                     "Everyone", "Everybody", "All", "There", "Folks", "Guys", "World",
                                     "Friends", "Colleagues", "Madam", "Sir", "Sirs", "Community", "Admin"});
  return words.contains(word);
}

// is_field_label checks this set with the word's first letter raised and the rest lowered, so
// "ADMIN" counts as a field label there though not here.
bool is_chat_role(std::string_view word) {
  static const WordSet words = make({"Admin", "Administrator", "Administratorin", "Moderator", "Moderatorin", "Mod",
                                     "System", "Bot", "Support", "Host", "Server", "Agent", "Operator", "Service",
                                     "Helpdesk", "Team", "Info", "Gast", "Guest", "Kundenservice", "Sysadmin"});
  return words.contains(word);
}

// Also reached through is_field_label in capitalised form, so "NAME" counts as a field label. The
// English "From" and "To" sit beside the German "Von" and "An".
bool is_name_label(std::string_view word) {
  static const WordSet words = make({
      "Kontoinhaber", "Kontoinhaberin", "Name", "Vorname", "Nachname", "Ansprechpartner", "Ansprechpartnerin",
      "Sachbearbeiter", "Sachbearbeiterin", "Bearbeiter", "Bearbeiterin", "Absender", "Empfänger",
      "Empfängerin", "Versicherungsnehmer", "Versicherungsnehmerin", "Antragsteller", "Antragstellerin",
      "Inhaber", "Inhaberin", "Mieter", "Mieterin", "Vermieter", "Vermieterin", "Mandant", "Mandantin",
      "Patient", "Patientin", "Unterschrift", "Kontakt", "holder", "Holder", "Contact", "Attn", "Attention",
      "Signed", "Signature", "Applicant", "Employee", "Customer", "Tenant", "Landlord", "Beneficiary",
      "Payee", "From", "To", "Von", "An", "Fahrer", "Fahrerin", "Teilnehmer", "Teilnehmerin", "Vertreter",
      "Vertreterin", "Ansprechperson", "Verfasser", "Verfasserin", "Driver", "Passenger", "Participant",
      // The heads of a list of people in minutes.
      "Anwesend", "Anwesende", "Abwesend", "Entschuldigt", "Teilnehmende", "Gäste", "Protokoll",
      "Protokollführer", "Protokollführerin", "Present", "Attendees", "Attending", "Apologies", "Absent",
  });
  return words.contains(word);
}

bool is_field_label(std::string_view word) {
  // The cues of the number patterns and the fields of a letter's head that
  // are no column header, folded to lower case with blanks for "-", "." and "_".
  static const WordSet cues = make({
      "bic", "swift", "nino", "ni", "tin", "pin", "dob", "vat", "ust", "ust id", "ust idnr", "uid", "st nr",
      "steuer nr", "blz", "kto", "kto nr", "konto", "az", "aktenzeichen", "betreff", "subject", "re", "ref",
      "datum", "date", "nr", "no", "id", "www", "web", "url", "tel", "fon", "mob", "mail", "ssn", "sv nr",
      "rv nr", "iban", "kundennummer", "kunden nr", "anlage", "anlagen", "note", "hinweis", "cc", "bcc",
  });
  // Longer words are never labels here, which also bounds the folding below.
  constexpr std::size_t kLongestLabel = 32;
  if (word.empty() || word.size() > kLongestLabel) return false;
  std::string folded;
  // A separator adds one blank only after a character that is not a blank, so "Kto.-Nr." folds to
  // "kto nr" and a leading separator adds none. Only ASCII letters are lowered; "Ä" stays as it
  // is.
  for (const char c : word) {
    if (c == '-' || c == '.' || c == '_') {
      if (!folded.empty() && folded.back() != ' ') folded += ' ';
    } else {
      folded += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
  }
  while (!folded.empty() && folded.back() == ' ') folded.pop_back();
  // A word made only of separators, such as "--", folds to nothing and is no label.
  if (folded.empty()) return false;
  if (cues.contains(folded)) return true;
  // "ADMIN", "Kontoinhaber": a role of a chat or a label before a name.
  std::string titled = folded;
  // Only the first letter is raised: "KONTOINHABER" folds to "kontoinhaber" and becomes
  // "Kontoinhaber", which is_name_label knows. A non-ASCII capital further in, as in "EMPFÄNGER",
  // stays upper case, so that set does not hold the word.
  if (titled[0] >= 'a' && titled[0] <= 'z') titled[0] = static_cast<char>(titled[0] - 'a' + 'A');
  if (is_chat_role(titled) || is_name_label(titled)) return true;
  // A known type matches when it has the folded word's length and equals it once its ASCII
  // capitals are lowered. The type's other characters are compared as they are against what the
  // folding left.
  for (const std::string_view type : kPiiTypes) {
    if (type.size() == folded.size() && std::equal(type.begin(), type.end(), folded.begin(), [](char a, char b) {
          return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
        })) {
      return true;
    }
  }
  // The column-header check gets the word as written, not the folded form.
  return !type_of_column_header(word).empty();
}

// Matching is exact, so "regards" and "sincerely" are listed in both cases, and the German words
// also with "ss" for "ß".
bool is_closing_word(std::string_view word) {
  static const WordSet words = make({"Grüßen", "Grüße", "Gruß", "Hochachtungsvoll", "regards", "Regards",
                                     "Sincerely", "sincerely", "faithfully", "wishes", "Cheers", "Gruss",
                                     "Grüssen", "Grüsse"});
  return words.contains(word);
}

// "near" has no capitalised entry, so "Near" at a sentence start does not count.
bool is_place_preposition(std::string_view word) {
  static const WordSet words = make({"in", "aus", "nach", "near", "In", "Aus", "Nach"});
  return words.contains(word);
}

// Genitive forms ("Landkreises", "Kreises", "Bezirks") are entries of their own.
bool is_local_authority_word(std::string_view word) {
  static const WordSet words = make({"Stadt", "Gemeinde", "Landkreis", "Landkreises", "Kreis", "Kreises",
                                     "Landeshauptstadt", "Hansestadt", "Bezirk", "Bezirks", "Marktgemeinde"});
  return words.contains(word);
}

// Some entries are ordinary words as well ("Main", "Regen", "Höhe"), and "Oder" is also a stop
// word, so a hit only says the word may name a river or region.
bool is_place_region(std::string_view word) {
  static const WordSet words = make({
      "Main", "Rhein", "Neckar", "Inn", "Lech", "Donau", "Oder", "Elbe", "Saale", "Ruhr", "Mosel", "Lahn", "Weser",
      "Havel", "Spree", "Isar", "Ilm", "Ems", "Fulda", "Werra", "Eder", "Sieg", "Nahe", "Aller", "Leine", "Regen",
      "Breisgau", "Taunus", "Harz", "Allgäu", "Höhe", "Rhön", "Oberpfalz", "Schwarzwald", "Kaiserstuhl", "Zürichsee",
      "Bodensee", "Chiemsee", "Ammersee", "Wald", "Berg", "Tauber", "Kocher", "Jagst", "Murr"});
  return words.contains(word);
}

// German and English types share one set; "Strasse" covers the spelling without "ß".
bool is_street_word(std::string_view word) {
  static const WordSet words = make({"Street", "Road", "Lane", "Avenue", "Drive", "Boulevard", "Square",
                                     "Straße", "Strasse", "Weg", "Allee", "Platz", "Gasse", "Chaussee"});
  return words.contains(word);
}

// A linear scan, exact and case-sensitive, over english_street_type_words().
bool is_english_street_type(std::string_view word) {
  // A word holds no period, so the abbreviations ("St.") never match.
  for (const std::string_view type : english_street_type_words()) {
    if (type == word) return true;
  }
  return false;
}

bool is_place_opener(std::string_view word) {
  static const WordSet words = make({"North", "South", "East", "West", "Northern", "Southern", "Eastern", "Western",
                                     "Lake", "Mount", "Mauna", "Cape", "Fort", "Port", "Upper", "Lower",
                                     "San", "Santa", "Santo", "São", "Saint", "Sankt", "Los", "Las"});
  return words.contains(word);
}

// These follow their own name ("Orleans Parish"), whereas is_place_opener's words precede it.
bool is_area_word(std::string_view word) {
  static const WordSet words = make({"County", "Parish", "Township", "District", "Province", "Valley", "River"});
  return words.contains(word);
}

// Lower-case "dem", "der" and "den" are entries, so the second word of "An der Alster" matches as
// well.
bool is_street_opener(std::string_view word) {
  static const WordSet words = make({"Am", "Im", "An", "Auf", "Zum", "Zur", "Unter", "Hinter", "Vor", "dem",
                                     "der", "den", "Alte", "Alter", "Altes"});
  return words.contains(word);
}

bool has_noun_ending(std::string_view word) {
  for (std::string_view ending : {"ung", "heit", "keit", "schaft", "tion", "tät", "ismus", "nis", "ment"}) {
    // The word must be more than two bytes longer than the ending: "Zeitung" (7 bytes) counts and
    // "Jung" (4) does not. "tät" takes four bytes, so "Qualität" (9) counts.
    if (word.size() > ending.size() + 2 && word.ends_with(ending)) return true;
  }
  return false;
}

}  // namespace veskor::backend::detection::gazetteer
