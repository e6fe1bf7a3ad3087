#include "detection/pattern_catalog.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <span>
#include <vector>

#include "detection/checksums.hpp"
#include "detection/date_check.hpp"
#include "detection/gazetteer/context_words.hpp"
#include "detection/gazetteer/name_lists.hpp"
#include "detection/identity_patterns.hpp"
#include "detection/match_anchors.hpp"
#include "detection/person_patterns.hpp"
#include "detection/road_names.hpp"
#include "detection/title_nouns.hpp"

namespace veskor::backend::detection {

namespace {

// Confidences. Checksums and strict syntax are near certain; shapes without a
// check are likely; names and organisations found by their neighbours are guesses.
constexpr double kChecked = 0.97;
constexpr double kStrictSyntax = 0.95;
constexpr double kShape = 0.8;
constexpr double kHeuristic = 0.6;


double email(std::string_view) { return kStrictSyntax; }
double url(std::string_view) { return 0.9; }
double iban(std::string_view s) { return iban_valid(s) ? kChecked : 0.0; }
double card(std::string_view s) { return card_number_valid(s) ? kChecked - 0.02 : 0.0; }
double tax_id(std::string_view s) { return german_tax_id_valid(s) ? 0.85 : 0.0; }
double id_card(std::string_view s) {
  const auto digits = std::count_if(s.begin(), s.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
  return digits >= 2 && german_id_card_valid(s) ? 0.85 : 0.0;
}
double vin(std::string_view s) {
  if (vin_check_digit_valid(s)) return kStrictSyntax;
  return vin_well_formed(s) ? kHeuristic : 0.0;
}
double vat(std::string_view s) {
  switch (vat_id_check(s)) {
    case VatCheck::check_digit: return kStrictSyntax;
    case VatCheck::shape_only: return kShape;
    case VatCheck::invalid: break;
  }
  return 0.0;
}
double ipv4(std::string_view s) {
  in_addr address{};
  const std::string text(s);
  // inet_pton takes leading zeros as valid; written addresses have none.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '0' && (i == 0 || text[i - 1] == '.') && text[i + 1] != '.') return 0.0;
  }
  return inet_pton(AF_INET, text.c_str(), &address) == 1 ? 0.9 : 0.0;
}
double ipv6(std::string_view s) {
  const std::string text(s);
  in6_addr address{};
  if (inet_pton(AF_INET6, text.c_str(), &address) != 1) return 0.0;
  // Clock times ("12:30:45") never parse; short forms such as "10::30" do,
  // so a compressed address must show "::" and a full one all eight groups.
  const auto colons = std::count(text.begin(), text.end(), ':');
  return (text.find("::") != std::string::npos || colons == 7) ? 0.9 : 0.0;
}
double date(std::string_view s) { return date_confidence(s); }
double company_register(std::string_view) { return 0.9; }
double court_case(std::string_view) { return 0.85; }
double labelled_case(std::string_view) { return kShape; }
double money(std::string_view) { return 0.85; }
double street(std::string_view) { return 0.75; }
// "Konrad Adenauer Straße 7", "Friedrich Ebert Platz 3": a street named after
// a person, written apart: a given name of the lists first.
double street_of_a_person(std::string_view s) {
  const std::size_t blank = s.find_first_of(" \t");
  if (blank == std::string_view::npos) return 0.0;
  return gazetteer::name_lists().given(s.substr(0, blank)) != gazetteer::Mark::none ? 0.75 : 0.0;
}
double postcode_city(std::string_view) { return 0.7; }
double plate(std::string_view) { return 0.55; }
// The name after a judge's title; a town there is the court's seat.
double judge_name(std::string_view s) {
  const auto& lists = gazetteer::name_lists();
  const std::string_view first = s.substr(0, s.find(' '));
  return lists.place(first) == gazetteer::Mark::plain && lists.family(first) == gazetteer::Mark::none ? 0.0 : 0.7;
}
// Name endings that are ordinary words too ("Working Group", "Research
// Foundation"): before them the name needs a word that is no common word.
bool is_word_ending(std::string_view word) {
  const auto endings = name_ending_words();
  return std::find(endings.begin(), endings.end(), word) != endings.end();
}
// A capitalised word that says nothing of whose name it is: a function word,
// a common word, a noun of a document's title, or a name that is also a
// common word on every list knowing it.
bool generic_word(std::string_view word) {
  const auto& lists = gazetteer::name_lists();
  if (gazetteer::is_stop_word(word) || lists.common_word(word) || is_title_noun(word)) return true;
  bool common = false;
  for (const gazetteer::Mark mark : {lists.given(word), lists.family(word), lists.place(word)}) {
    if (mark == gazetteer::Mark::plain) return false;
    common = common || mark == gazetteer::Mark::common_word;
  }
  return common;
}
// The words of a match, split at blanks (a no-break space too) and "&".
std::vector<std::string_view> words_of(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    const bool nbsp = i + 1 < s.size() && s[i] == '\xC2' && s[i + 1] == '\xA0';
    if (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '&' && !nbsp) continue;
    if (i > start) words.push_back(s.substr(start, i - start));
    if (nbsp) ++i;
    start = i + 1;
  }
  return words;
}
double organisation(std::string_view s) {
  const auto words = words_of(s);
  if (words.empty() || !is_word_ending(words.back())) return 0.7;
  const bool named = std::any_of(words.begin(), words.end() - 1,
                                 [](std::string_view w) { return !is_word_ending(w) && !generic_word(w); });
  return named ? 0.7 : 0.0;
}
// A firm named after its partners ("Hill, Smith and Jones", "Müller &
// Schmidt", "Weber & Partner"): every name a family name of the lists and no
// place ("Paris, London and Berlin"), one of them no common word too ("Black
// & White"). Two names joined by "&" need one that is no given name ("Anna &
// Peter" are two people); three names need "&" or "and" (German lists of
// people read "Meier, Schulz und Weber"); "Kollegen" follows "&" only ("Weber
// und Kollegen zeigten" are colleagues). Names after a salutation are people,
// after a title too unless a partners' word follows ("Dr. Weber & Partner").
bool partners_word(std::string_view word) {
  return word == "Partner" || word == "Partners" || word == "Kollegen" || word == "Sons" || word == "Söhne";
}
// A family name's mark as the lists hold it: "McKenzie" as "Mckenzie",
// "O'Brien" as "Obrien"; a double name when both its parts are family names.
gazetteer::Mark family_as_listed(const gazetteer::NameLists& lists, std::string_view word) {
  const gazetteer::Mark mark = lists.family(word);
  if (mark != gazetteer::Mark::none) return mark;
  if (const std::size_t dash = word.find('-'); dash != std::string_view::npos) {
    const gazetteer::Mark first = family_as_listed(lists, word.substr(0, dash));
    const gazetteer::Mark second = family_as_listed(lists, word.substr(dash + 1));
    if (first == gazetteer::Mark::none || second == gazetteer::Mark::none) return gazetteer::Mark::none;
    return first == gazetteer::Mark::plain || second == gazetteer::Mark::plain ? gazetteer::Mark::plain
                                                                              : gazetteer::Mark::common_word;
  }
  if (!word.starts_with("Mc") && !word.starts_with("Mac") && !word.starts_with("O'")) return mark;
  std::string listed;
  for (const char c : word) {
    if (c == '\'') continue;
    listed += listed.empty() || c < 'A' || c > 'Z' ? c : static_cast<char>(c - 'A' + 'a');
  }
  return lists.family(listed);
}
double partner_firm(std::string_view s) {
  const auto& lists = gazetteer::name_lists();
  const bool ampersand = s.find('&') != std::string_view::npos;
  const bool und = s.find(" und ") != std::string_view::npos;
  std::size_t names = 0;
  bool plain = false;
  bool no_given_name = false;
  bool title = false;
  std::string_view partners;
  const auto words = words_of(s);
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    if (i == 0 && (word == "Dr." || word == "Dres." || word == "Prof.")) {
      title = true;
      continue;
    }
    if (i == 0 && (word == "Herren" || word == "Herrn" || word == "Herr" || word == "Frau" || word == "Frauen" ||
                   word == "Eheleute" || word == "Mr" || word == "Mr." || word == "Mrs" || word == "Mrs." ||
                   word == "Ms" || word == "Ms.")) {
      return 0.0;
    }
    if (word.ends_with(',')) word.remove_suffix(1);
    if (word == "and" || word == "und") continue;
    if (partners_word(word)) {
      partners = word;
      continue;
    }
    const gazetteer::Mark family = family_as_listed(lists, word);
    if (family == gazetteer::Mark::none || lists.place(word) == gazetteer::Mark::plain) return 0.0;
    ++names;
    plain = plain || family == gazetteer::Mark::plain;
    no_given_name = no_given_name || lists.given(word) == gazetteer::Mark::none;
  }
  if (names == 0) return 0.0;
  if (!partners.empty()) return partners != "Kollegen" || ampersand ? 0.7 : 0.0;
  if (title || !plain) return 0.0;
  if (names == 2) return ampersand && no_given_name ? 0.7 : 0.0;
  return und ? 0.0 : 0.7;
}
double authority(std::string_view) { return 0.8; }
double authority_abbreviation(std::string_view) { return 0.75; }
double street_without_suffix(std::string_view) { return 0.65; }
double english_place(std::string_view) { return 0.7; }

// Words that start a sentence or phrase rather than a name.
const std::string kNotAName =
    R"((?!(?:Die|Der|Das|Den|Dem|Des|Ein|Eine|Einer|The|A|An|Bei|Von|Mit|Für|Und|Sehr|Liebe|Lieber|Dear|Dr|Prof|)"
    R"(Im|Am|Zum|Zur|Vom|Beim|Auf|Aus|Nach|Über|Unter|Vor|Gegen|Durch|Seit|Laut|Gemäß|Wir|Ich|In|At|On|To|From|Of|)"
    R"(By|With|We|Our|Your|Please|Contact|Visit|Thank|Thanks)\b))";
const std::string kNameWord = R"([\p{Lu}][\p{Ll}]+(?:-[\p{Lu}][\p{Ll}]+)?)";
const std::string kName = kNotAName + kNameWord + R"((?:\h+(?:von|van|de|zu|von\h+der)\h+)" +
                          kNameWord + R"(|\h+)" + kNotAName + kNameWord + R"()?)";
// Salutations and titles before names: they make the names people's, or,
// for a title, a firm's only with a partners' word ("Dr. Weber & Partner").
const std::string kPartnerPrefix = R"((?:Herren|Herrn|Herr|Frau|Frauen|Eheleute|Mr\.?|Mrs\.?|Ms\.?|Dr\.|Dres\.|Prof\.))";
// A partner's name in a firm's name: "McKenzie" and "O'Brien" too.
const std::string kPartnerName = R"((?:Mc|Mac|O')?[\p{Lu}][\p{Ll}]+(?:-[\p{Lu}][\p{Ll}]+)?)";
// A word of an organisation's name: dots only inside it ("Ing.-Büro" is
// not one, "Rückfragen." ends a sentence and is not part of the name).
const std::string kOrganisationWord = R"([\p{Lu}][\p{L}0-9'-]{0,40}(?:\.[\p{L}0-9'-]+){0,3})";
// Words after which four numbers with dots are a version or a section, not
// an address: the branches of a look-behind, each of a fixed length.
const std::string kNumberingCue =
    R"(Version\h|version\h|Version:\h|Vers\.\h|Ver\.\h|Release\h|release\h|Build\h|build\h|Kapitel\h|)"
    R"(Abschnitt\h|Section\h|section\h|Chapter\h|chapter\h|Ziffer\h|Nr\.\h|Punkt\h|§\h|§|)"
    R"(Firmware\h|firmware\h|Update\h|update\h|Upgrade\h|upgrade\h|Patch\h|patch\h)";
// A place name: one word, hyphenated parts ("Köln-Altstadt"), a "Bad" or
// "Sankt" before it, and a river, region or height after it ("Frankfurt am
// Main", "Bad Homburg vor der Höhe", "Halle (Saale)").
const std::string kPlaceWord = R"([\p{Lu}][\p{Ll}]+(?:-[\p{Lu}][\p{Ll}]+){0,3})";
const std::string kPlace = R"((?:(?:Bad|Sankt|St\.)\h)?)" + kPlaceWord +
                           R"((?:\h(?:am|an\hder|an\hdem|im|in\hder|ob\hder|vor\hder|auf\hder|unter\hder)\h)" +
                           kPlaceWord + R"(|\h\([\p{Lu}][\p{Ll}]+\))?)";
// A place after a court's or an authority's kind word, with a district or a
// number of its own ("Jobcenter Berlin Mitte", "Finanzamt Stuttgart II"), or a
// state ("Oberverwaltungsgericht für das Land Nordrhein-Westfalen").
const std::string kSeat = R"((?:für\hdas\hLand\h|für\hden\hFreistaat\h|des\hLandes\h)?)" + kNotAName + kPlace +
                          R"((?:\h(?:I{1,3}|IV|V|Mitte|Nord|Süd|Ost|West|Land|Stadt)(?![\p{L}]))?)";
// Capitalised words joined by "und", "für", "der": "Arbeit und Soziales".
const std::string kSubjectWords =
    R"([\p{Lu}][\p{Ll}]+(?:(?:,\h|\h(?:und(?:\hfür)?|für|der|des)\h)[\p{Lu}][\p{Ll}]+){0,4})";
const std::string kEnglishWords =
    R"([\p{Lu}][\p{Ll}]+(?:\h(?:(?:and|&|of|for|the|on)\h){0,2}[\p{Lu}][\p{Ll}]+){0,4})";
// German courts and authorities named by their kind and their seat.
const std::string kAuthorityWithSeat =
    R"((?:Amts|Land|Oberlandes|Verwaltungs|Oberverwaltungs|Sozial|Landessozial|Arbeits|Landesarbeits|Finanz|Verfassungs)gericht(?:e?s)?|)"
    R"(Verwaltungsgerichtshof(?:e?s)?|Finanzamt(?:e?s)?|Jobcenters?|Landratsamt(?:e?s)?|Stadtverwaltung|Gemeindeverwaltung|)"
    R"(Kreisverwaltung|Polizeipräsidium(?:s)?|Polizeidirektion|Bezirksamt(?:e?s)?|Standesamt(?:e?s)?|Bürgeramt(?:e?s)?|)"
    R"(Ausländerbehörde|(?:General)?[Ss]taatsanwaltschaft|Regierungspräsidium(?:s)?|Handwerkskammer|Agentur\hfür\hArbeit|)"
    R"(Universität(?:\hzu)?|Technische\hUniversität|Deutsche[nr]?\hRentenversicherung|Stadtwerken?|IHK|)"
    R"(Industrie-\hund\hHandelskammer(?:\hzu)?|Sparkasse|Kreissparkasse|Stadtsparkasse|Volksbank|Raiffeisenbank|Sparda-Bank|)"
    R"(VR[\h-]Bank|AOK|BKK)";
// Courts and authorities that need no seat: there is one of each.
const std::string kAuthorityAlone =
    R"(Bundes(?:gerichtshof|verwaltungsgericht|verfassungsgericht|finanzhof|arbeitsgericht|sozialgericht|patentgericht|)"
    R"(kartellamt|kriminalamt|verwaltungsamt|rechnungshof|kanzleramt|zentralamt\hfür\hSteuern|agentur\hfür\hArbeit)(?:e?s)?|)"
    R"(Kammergericht(?:e?s)?|Deutsche[nr]?\hRentenversicherung\hBund|Gerichtshof\hder\hEuropäischen\hUnion|)"
    R"((?:Bundes|Landes|Staats)?[Mm]inisterium(?:s)?\h(?:der|des|für)\h)" + kSubjectWords + R"(|)"
    R"((?:Bundes|Landes)(?:amt|anstalt)(?:e?s)?\hfür\h)" + kSubjectWords;
// English authorities, courts and universities named by their kind first;
// those whose kind comes last ("Leeds City Council") are legal-form endings.
const std::string kEnglishAuthority =
    R"((?:Department|Ministry|Office|Bureau|Commission|Agency)\h(?:of|for)\h(?:the\h)?)" + kEnglishWords + R"(|)"
    R"((?:University|Court)\hof\h(?!the\b))" + kEnglishWords + R"(|)"
    R"(High\hCourt\hof\h)" + kEnglishWords + R"(|Supreme\hCourt(?:\hof\h(?:the\h)?)" + kEnglishWords + R"()?|)"
    R"((?:County|Crown|Magistrates'|Family)\hCourt\hat\h[\p{Lu}][\p{Ll}]+|)"
    R"(HM\hRevenue\h(?:and|&)\hCustoms|Internal\hRevenue\hService|Social\hSecurity\hAdministration|Home\hOffice)";
// Abbreviations of courts and authorities that stand alone ...
const std::string kAbbreviationAlone = R"(BGH|BVerwG|BFH|BAG|BSG|BVerfG|BPatG|BKartA|EuGH|EGMR|BAMF|BZSt|BaFin|HMRC)";
// ... and those that name a court only with its seat.
const std::string kAbbreviationWithSeat = R"(OLG|OVG|VGH|VG|LSG|SG|LAG|ArbG|FG|StA)";
// "AG" and "LG" are also a legal form and a brand: after a capitalised word
// ("Siemens AG München") they belong to a company's name, except after an
// article or "laut".
const std::string kLocalCourtAbbreviation = [] {
  std::string after_name;
  for (int letters = 1; letters <= 30; ++letters)
    after_name += (letters > 1 ? "|" : "") + std::string(R"(\p{Lu}\p{L}{)") + std::to_string(letters) + R"(}\h[AL]G)";
  return R"((?:AG|LG)(?:(?<=\b(?:Die|Der|Das|Dem|Den|Des|Vom)\h[AL]G|\b(?:Beim|Laut|laut)\h[AL]G)|(?<!)" + after_name +
         "))";
}();
// Street names without a street-type word ("Am Gierlichshof 45c") begin with
// a preposition; what follows must not be a time, a chapter or the like.
const std::string kNotAStreetName =
    R"((?!(?:Montag|Dienstag|Mittwoch|Donnerstag|Freitag|Samstag|Sonnabend|Sonntag|Wochenende|Jahre?s?|Monat|Tag|)"
    R"(Abend|Morgen|Mittag|Vormittag|Nachmittag|Ende|Anfang|Beginn|Schluss|Kapitel|Abschnitt|Absatz|Artikel|Punkt|)"
    R"(Seite|Alter|Zeitraum|Vergleich|Rahmen|Falle?|Sinne|Übrigen|Ganzen|Durchschnitt|Einzelnen|Ergebnis|Zuge|Höhe|)"
    R"(Raum|Zimmer|Saal|Gebäude|Band|Heft|Teil|Schritt|Verfahren|Jahrgang|Gleis|Bereich|Stück|Alter|Stand|)"
    R"(Januar|Februar|März|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember|Quartal|Halbjahr)\b))";
// Words before a street name that are not part of it ("die Wohnung Berliner
// Straße 7", "Absender Frankfurter Straße 2"): the words of a street name
// before its type word are adjectives ("Berliner", "Alte") or "St.".
const std::string kNotAStreetLead =
    R"((?!(?:Adresse|Anschrift|Wohnung|Filiale|Praxis|Kanzlei|Niederlassung|Zentrale|Geschäftsstelle|Ecke|Nähe|Höhe|)"
    R"(Liegenschaft|Immobilie|Hausnummer|Lieferadresse|Rechnungsadresse|Postanschrift|Absender|Empfänger|Mieter|)"
    R"(Vermieter|Eigentümer|Inhaber|Nummer|Zimmer|Kläger|Beklagter|Bewohner|Partner|Mitarbeiter|Arbeitgeber|Auftraggeber)\b))";
// Words as alternatives of an expression ("str." -> "str\.").
std::string alternatives_of(std::span<const std::string_view> words) {
  std::string alternatives;
  for (const std::string_view word : words) {
    if (!alternatives.empty()) alternatives += '|';
    for (const char c : word) {
      if (c == '.') alternatives += '\\';
      alternatives += c;
    }
  }
  return "(?:" + alternatives + ")";
}
const std::string kStreetType = alternatives_of(street_type_words());
const std::string kNameEnding = alternatives_of(name_ending_words());
const std::string kEnglishStreetType = alternatives_of(english_street_type_words());
// A word of an English street's name: "St.", "King's", "O'Connell", "Lloyd-George".
const std::string kEnglishStreetNameWord =
    R"((?:St\.|Mt\.|(?:Mc|Mac|O')?[\p{Lu}][\p{Ll}]+(?:'s)?(?:-[\p{Lu}][\p{Ll}]+)*))";
const std::string kHouseNumber = R"([0-9]{1,4}(?:\h?[a-z])?(?:\h?[-–]\h?[0-9]{1,4}[a-z]?)?)";
// A year after "in", "since" and the like starts no house number ("Since 1998
// Lake View has grown").
const std::string kNotAYearOfASentence =
    R"((?:(?!(?:1[89]|20)[0-9]{2}\h)|(?<!\bin\h|\bIn\h|\bsince\h|\bSince\h|\buntil\h|\bUntil\h|\bfrom\h|\bFrom\h|)"
    R"(\bof\h|\bby\h|\bthe\h|\bThe\h|\bseit\h|\bSeit\h|\bim\h|\bIm\h)))";
// US states for "Washington, DC 20500".
const std::string kUsStates =
    R"((?:AL|AK|AZ|AR|CA|CO|CT|DE|DC|FL|GA|HI|ID|IL|IN|IA|KS|KY|LA|ME|MD|MA|MI|MN|MS|MO|MT|NE|NV|NH|NJ|NM|NY|)"
    R"(NC|ND|OH|OK|OR|PA|RI|SC|SD|TN|TX|UT|VT|VA|WA|WV|WI|WY))";
// British and American places are written in ASCII letters, which lets the
// matcher skip ahead to capital letters.
const std::string kUkPostcode = R"([A-Z]{1,2}[0-9][A-Z0-9]?\h[0-9][A-Z]{2})";
const std::string kMonths =
    R"((?:Januar|Jänner|Februar|März|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember|)"
    R"(January|February|March|May|June|July|October|December|)"
    R"((?:Jan|Feb|Mär|Mar|Apr|Jun|Jul|Aug|Sept|Sep|Okt|Oct|Nov|Dez|Dec)\.?))";

}  // namespace

std::span<const BuiltinPattern> builtin_patterns() {
  static const std::vector<BuiltinPattern> patterns = [] {
    std::vector<BuiltinPattern> list = {
      {"EMAIL", R"((?<![\w.+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,}(?![\w-]))",
       email, &kEmailAnchor},
      {"URL", R"(\b(?:https?://|www\.)[^\s<>"']{0,2000}[^\s<>"'.,;:!?)\]])", url},
      {"IBAN", iban_shape_expression(), iban},
      {"CREDIT_CARD", R"((?<![\w-])[0-9]{4}(?:[ -]?[0-9]{3,4}){2,3}(?:[ -]?[0-9]{1,3})?(?![\w-]))", card},
      {"TAX_ID", R"((?<![\w.,/])[1-9][0-9]\h?[0-9]{3}\h?[0-9]{3}\h?[0-9]{3}(?![\w/]|[.,][0-9]))", tax_id},
      {"ID_CARD", R"((?<![\w])[CFGHJKLMNPRTVWXYZ][CFGHJKLMNPRTVWXYZ0-9]{8}[0-9](?![\w]))", id_card},
      {"VIN", R"((?<![\w])[A-HJ-NPR-Z0-9]{17}(?![\w]))", vin},
      {"VAT_ID",
       R"((?<![\w])(?:DE\h?[0-9]{9}|ATU[0-9]{8}|BE\h?[01][0-9]{9}|CHE-?[0-9]{3}\.?[0-9]{3}\.?[0-9]{3}(?:\h?(?:MWST|TVA|IVA))?|DK[0-9]{8}|ES[0-9A-Z][0-9]{7}[0-9A-Z]|FR[0-9A-Z]{2}[0-9]{9}|IT[0-9]{11}|LU[0-9]{8}|NL[0-9]{9}B[0-9]{2}|PL[0-9]{10}|SE[0-9]{12}|GB[0-9]{9}(?:[0-9]{3})?)(?![\w]))",
       vat},
      {"IP_ADDRESS", R"((?<![\w.])(?<!)" + kNumberingCue + R"()(?:[0-9]{1,3}\.){3}[0-9]{1,3}(?![\w]|\.[0-9]|-(?i:alpha|beta|rc|dev|pre|snapshot|final|build|release)))", ipv4},
      {"IP_ADDRESS",
       R"((?<![\w:.])(?:[0-9A-Fa-f]{1,4}|:)[0-9A-Fa-f:]{0,38}:[0-9A-Fa-f:]{0,38}(?:[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3})?(?![\w:]))",
       ipv6, &kIpv6Anchor},
      {"DATE", R"((?<![\w.,/-])(?:[0-9]{1,2}\.[0-9]{1,2}\.(?:[0-9]{4}|[0-9]{2})|[0-9]{4}-[0-9]{2}-[0-9]{2}|[0-9]{1,2}/[0-9]{1,2}/(?:[0-9]{4}|[0-9]{2}))(?![\w]|[.,/-][0-9]))", date},
      {"DATE", R"((?<![\w.])[0-9]{1,2}\.?\h?)" + kMonths + R"((?:\h?[0-9]{4})?(?![\p{L}]))", date},
      {"DATE", R"(\b)" + kMonths + R"(\h[0-9]{1,2}(?:st|nd|rd|th)?(?:,?\h[0-9]{4})?(?![\w]))", date},
      {"DATE", R"(\b)" + kMonths + R"(\h[0-9]{4}(?![\w]))", date},
      {"COMPANY_REG", R"(\b(?:HR[AB]|GnR|PR|VR)\h?[0-9]{1,6}(?:\h[A-Z]{1,2})?(?![\w]))", company_register},
      {"CASE_NUMBER",
       R"((?<![\w/])(?:[A-Z]{1,2}\h)?(?:[0-9]{1,3}(?:-[0-9]{1,3})?|[IVX]{1,5})\h(?:[A-Z][A-Za-z]{0,3}|[A-Z]{1,2}\h[A-Z]{1,2})\h[0-9]{1,6}/[0-9]{2,4}(?![\w/]))",
       court_case},
      {"CASE_NUMBER",
       R"((?:\bAz\.|\bAktenzeichen|\bGeschäftszeichen|\bCase\h(?:No\.|number)|\bFile\hNo\.)\h?:?\h*(?<v>[A-Z0-9][A-Za-z0-9./-]{0,30}[0-9][A-Za-z0-9/-]{0,30}))",
       labelled_case},
      {"MONETARY_VALUE",
       R"((?<![\w.,])(?:(?:€|EUR|USD|CHF|GBP|\$|£)\h?[0-9]{1,3}(?:[.,' ]?[0-9]{3})*(?:[.,][0-9]{1,2})?|[0-9]{1,3}(?:[.' ]?[0-9]{3})*(?:,[0-9]{1,2}|,-|\.[0-9]{2})?\h?(?:€|EUR|Euro|USD|CHF|GBP|Dollar|\$|£))(?![\w]))",
       money},
      {"ADDRESS",
       R"((?<![\p{L}.-])(?:)" + kNotAName + R"((?:[\p{Lu}][\p{L}.]{0,40}-|)" + kNotAStreetLead +
           R"((?:[\p{Lu}][\p{L}]{0,40}er|Alte|Neue|Große|Kleine|Hohe|Lange|Obere|Untere|Hintere|Vordere|Breite|St\.|Sankt|Bad)\h)){0,2})"
           R"([\p{L}]{0,40})" + kStreetType + R"(\h+[0-9]{1,4}(?:\h?[a-z])?(?:\h?[-–]\h?[0-9]{1,4}[a-z]?)?(?![\w]))",
       street, &kStreetAnchor, names_no_postal_address},
      {"ADDRESS",
       R"((?<![\w.,])(?:(?:Flat|Apartment|Apt\.?|Unit|Suite)\h[0-9]{1,4}[A-Z]?,\h)?)" + kNotAYearOfASentence +
           R"([0-9]{1,5}[A-Za-z]?\h+(?:[\p{Lu}][\p{Ll}]+\h){1,3})"
       R"((?:Street|St\.?|Road|Rd\.?|Avenue|Ave\.?|Lane|Ln\.?|Drive|Dr\.|Boulevard|Blvd\.?|Way|Close|Crescent|Terrace|)"
       R"(Place|Square|Parkway|Highway|Gardens|Grove|Mews|Row|Walk|Court|Ct\.?|Circle|Cir\.?|Trail|Plaza|Ridges?|)"
       R"(Ports?|Mission|Isle|Junction|Crossroads?|Crossing|Heights|Loop|Pike|Estates?|Harbou?r|Landing|Meadows?|Manor|)"
       R"(Greens|Glen|Haven|Inlet|Knolls?|Lakes?|Pines|Shoals?|Shores?|Springs?|Turnpike|Vista|Wells|Expressway|)"
       R"(Freeway|Causeway|Cove|Creek|Crest|Brook|Bypass|Bluffs?|Canyon|Forks?|Fords?|Mills?|Hills?|Valley|Village|)"
       R"(Views?|Stravenue|Throughway|Underpass|Viaduct|Wharf)(?:\h(?:NW|NE|SW|SE|N|S|E|W)(?![\w]))?)"
       R"((?:,?\h(?:Apt\.?|Apartment|Suite|Ste\.|Unit|Flat|Floor)\h[0-9]{1,4}[A-Z]?)?(?![\w]))",
       street},
      {"ADDRESS",
       R"((?<![\p{L}.-])[\p{Lu}][\p{Ll}]+[ \t][\p{Lu}][\p{Ll}]+[ \t](?:Straße|Strasse|Str\.|Weg|Allee|Platz|Gasse|)"
       R"(Ring|Damm|Ufer|Chaussee)[ \t]+)" + kHouseNumber + R"((?![\w]))",
       street_of_a_person, &kStreetAnchor},
      // "Prince Albert Road 12", "King's Road 5": an English street's name with
      // the house number after it, as it is written in much of Europe; the
      // name may be a person's or a place's.
      {"ADDRESS",
       R"((?<![\p{L}\p{N}.'-])(?:)" + kNotAName + kEnglishStreetNameWord + R"(\h){1,4})" + kEnglishStreetType +
           R"(\h+(?!(?:19|20)[0-9]{2}(?![0-9]))[0-9]{1,4}(?:[a-z](?![\p{L}]))?(?:[-–][0-9]{1,4}[a-z]?)?)"
           R"((?![\w]|[.,:/][0-9]|\h(?:minutes?|mins?|hours?|miles?|yards?|metres?|meters?|km|times|years?|days?|)"
           R"(weeks?|percent|per\hcent|%|[ap]\.?m\.?|o'clock|Uhr)(?![\p{L}])))",
       street, &kEnglishStreetAnchor},
      {"ADDRESS",
       R"((?<![\w.-])(?:Am|Im|Zum|Zur|Beim|An\hder|An\hdem|Auf\hdem|Auf\hder|In\hder|In\hden|Hinter\hdem|Hinter\hder|Unter\hden|Vor\hdem|Zu\hden)\h)"
       + kNotAStreetName + kNotAName + R"([\p{Lu}][\p{Ll}]+(?:-[\p{Lu}][\p{Ll}]+){0,2}\h)" + kHouseNumber +
           R"((?=\h*(?:[,;)\n·|•]|$|\.(?:\s|$)|\h(?:in|bei)\h\p{Lu}|\h[0-9]{5}\h)))",
       street_without_suffix, nullptr, names_no_postal_address},
      {"ADDRESS",
       R"((?<![\w])(?:[A-Z][a-z]+\h)?)" + kUkPostcode + R"((?![\w]))",
       english_place},
      {"ADDRESS",
       R"((?<![\w])[A-Z][a-z]+(?:\h[A-Z][a-z]+){0,2},\h)" + kUsStates +
           R"(\h[0-9]{5}(?:-[0-9]{4})?(?![\w]))",
       english_place},
      {"ADDRESS",
       R"((?<![\w.,])(?:D-)?[0-9]{5}\h+)" + kPlace + R"((?![\w]))",
       postcode_city},
      {"LICENSE_PLATE",
       R"((?<![\w])[A-ZÄÖÜ]{1,3}[- ](?!(?:II|IV|VI|IX|XI|XV|XX)\b)[A-Z]{1,2}\h?[0-9]{1,4}[EH]?(?![\w/])(?!,\h?[0-9]))",
       plate},
      // "Richterin am Landgericht Schulze": a judge's title, then the name.
      {"PERSON",
       R"((?<![\w])(?:Vorsitzende[rn]?\h)?Richter(?:in)?\ham\h(?:Amts|Land|Oberlandes|Verwaltungs|Sozial|Arbeits|Finanz)gericht)"
       R"(\h+(?:(?:Dr\.|Prof\.)\h+){0,2}(?<v>)" + kName + ")",
       judge_name},
      {"ORGANIZATION",
       R"((?<![\w&])(?:)" + kNotAName + kOrganisationWord + R"(\h+(?:&\h+)?)(?:)" + kNotAName + R"([\p{Lu}0-9][\p{L}0-9'-]{0,40}(?:\.[\p{L}0-9'-]+){0,3}\h+(?:&\h+)?){0,3}(?:(?:GmbH|AG|SE)\h&\hCo\.?\hKG(?:aA)?|gGmbH|GmbH|AG|UG\h\(haftungsbeschränkt\)|UG|e\.\h?V\.|KGaA|KG|OHG|)"
       R"(PartG(?:\hmbB)?|eG|SE|Inc\.?|Co\.,?\hLtd\.?|Ltd\.?|Limited|LLC|LLP|Corp\.?|PLC|plc|S\.A\.|N\.V\.|B\.V\.|)"
       R"((?:City|County|Borough|District|Town|Parish)\hCouncil|County\hCourt|Crown\hCourt|Magistrates'\hCourt|)"
       R"(University|Hospital|Infirmary|)" + kNameEnding + R"()(?![\p{L}]))",
       organisation, &kOrganisationAnchor},
      // Firms named after their partners; not authors cited with a year ("Smith, Jones and Brown (2019)").
      // A salutation or title before the names is taken into the match, which the check then refuses, so
      // that no match begins within such a list ("Herren Müller, Schmidt & Meier").
      {"ORGANIZATION",
       R"((?<![\p{L}0-9&,'.-])(?:)" + kPartnerPrefix + R"(\h+)?(?:)" + kNotAName + kPartnerName + R"(,\h+){0,3})" + kNotAName + kPartnerName +
           R"(\x20(?:&|and|und)\x20(?:Partners?|Kollegen|Sons|Söhne|)" + kPartnerName +
           R"()(?![\p{L}0-9'-])(?!,?\h*\(?(?:19|20)[0-9]{2}\b))",
       partner_firm, &kPartnerFirmAnchor},
      {"ORGANIZATION",
       R"((?<![\p{L}-])(?:(?<!Richter\ham\h)(?<!Richterin\ham\h)(?:)" + kAuthorityWithSeat + R"()\h+)" + kSeat +
           R"(|)" + kAuthorityAlone + R"(|)" +
           kEnglishAuthority + R"()(?![\p{L}]))",
       authority},
      {"ORGANIZATION", R"((?<![\p{L}0-9-])(?:)" + kAbbreviationAlone + R"()(?![\p{L}0-9]))", authority_abbreviation},
      {"ORGANIZATION",
       R"((?<![\p{L}0-9-])(?:)" + kAbbreviationWithSeat + "|" + kLocalCourtAbbreviation + R"()\h+)" + kSeat +
           R"((?![\p{L}]))",
       authority_abbreviation},
  };
    for (BuiltinPattern& pattern : person_patterns()) list.push_back(std::move(pattern));
    for (BuiltinPattern& pattern : identity_patterns()) list.push_back(std::move(pattern));
    return list;
  }();
  return patterns;
}

const std::string& iban_shape_expression() {
  static const std::string expression = R"((?<![\w])[A-Z]{2}[0-9]{2}(?:\h?[A-Z0-9]{4}){2,7}(?:\h?[A-Z0-9]{1,3})?(?![\w]))";
  return expression;
}

const std::string& phone_candidate_expression() {
  static const std::string expression =
      R"((?<![\w+/.,:])(?:\+\h?|\(\+?)?[0-9][0-9 ()/-]{4,22}[0-9](?:\h?(?:x|ext\.?)\h?[0-9]{1,6})?(?![\w:]|[.,][0-9]))";
  return expression;
}

}  // namespace veskor::backend::detection
