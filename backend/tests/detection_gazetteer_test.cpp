#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"
#include "detection/pattern_stage.hpp"

namespace veskor::backend::detection {
namespace {

bool has(const std::vector<Detection>& found, const std::string& type, const std::string& text) {
  return std::any_of(found.begin(), found.end(),
                     [&](const Detection& d) { return d.pii_type == type && d.text == text; });
}

std::vector<std::string> of_type(const std::vector<Detection>& found, const std::string& type) {
  std::vector<std::string> texts;
  for (const Detection& d : found) {
    if (d.pii_type == type) texts.push_back(d.text);
  }
  return texts;
}

struct Case {
  std::string sentence;
  std::string type;
  std::string surface;
};

TEST(DetectionGazetteer, WordsCarryByteOffsetsAcrossUtf8) {
  const std::string text = "Grüße an Hans-Peter O'Brien, Anna's Ärger.";
  gazetteer::WordCursor cursor(text);
  std::vector<std::string> words;
  while (auto word = cursor.next()) words.emplace_back(word->in(text));
  EXPECT_EQ(words, (std::vector<std::string>{"Grüße", "an", "Hans-Peter", "O'Brien", "Anna", "s", "Ärger"}));
  gazetteer::WordCursor again(text);
  const auto first = again.next();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->capitalised());
  EXPECT_EQ(first->end, std::string("Grüße").size());
}

TEST(DetectionGazetteer, ListsKnowNamesAndMarkCommonWords) {
  const auto& lists = gazetteer::name_lists();
  using gazetteer::Mark;
  EXPECT_EQ(lists.given("Anna"), Mark::plain);
  EXPECT_EQ(lists.given("Will"), Mark::common_word);
  EXPECT_EQ(lists.family("Schmidt"), Mark::plain);
  EXPECT_EQ(lists.family("Müller"), Mark::common_word);  // also a German noun
  EXPECT_EQ(lists.place("Frankfurt am Main"), Mark::plain);
  EXPECT_EQ(lists.place("Essen"), Mark::common_word);
  EXPECT_TRUE(lists.starts_long_place("Bad"));
  EXPECT_EQ(lists.given("Tisch"), Mark::none);
  // Given names of German registry lists that the US lists lack, in their own spelling.
  EXPECT_EQ(lists.given("Uwe"), Mark::plain);
  EXPECT_EQ(lists.given("Hüseyin"), Mark::plain);
  EXPECT_EQ(lists.given("Lasse"), Mark::common_word);  // also a German verb form
  // Family names and patronymics the registry counts as second given names are none.
  EXPECT_EQ(lists.given("Georgieva"), Mark::none);
  EXPECT_EQ(lists.given("Aleksandrovna"), Mark::none);
  // Rare surnames that are common words stay out; frequent ones need more evidence.
  EXPECT_EQ(lists.family("Okonkwo"), Mark::plain);
  EXPECT_EQ(lists.family("Long"), Mark::common_word);
  EXPECT_EQ(lists.family("King"), Mark::common_word);
  EXPECT_EQ(lists.family("Hard"), Mark::common_word);
  EXPECT_EQ(lists.family("Tisch"), Mark::none);
  // Rare given names count only where no word, no frequent surname and no place reads the same.
  EXPECT_EQ(lists.given("Tomomi"), Mark::plain);
  EXPECT_EQ(lists.given("Other"), Mark::none);
  EXPECT_EQ(lists.given("Goldman"), Mark::none);
  EXPECT_EQ(lists.given("Tokyo"), Mark::none);
}

// A given name of the lists, with the sex it is borne by (0: both, or the
// sources disagree); Mark::none for a registry entry that is no given name.
struct GivenName {
  const char* name;
  gazetteer::Mark mark;
  char sex;
};

TEST(DetectionGazetteer, KnowsGivenNamesOfAdultsOfEveryGermanRegion) {
  using gazetteer::Mark;
  const GivenName names[] = {
      // Given rarely today but in use, and known to lists of today's German names.
      {"Sönke", Mark::plain, 'm'},
      {"Swantje", Mark::plain, 'f'},
      {"Tjark", Mark::plain, 'm'},
      {"Brunhilde", Mark::plain, 'f'},
      {"Levke", Mark::plain, 'f'},
      {"Claas", Mark::plain, 'm'},
      {"Oke", Mark::plain, 'm'},
      // Registered for girls and for boys; a boy's name in the registry against a few US births.
      {"Tomke", Mark::plain, 0},
      {"Bene", Mark::plain, 0},
      // A sex the lists gave before stays, though the registry also counts boys.
      {"Andrea", Mark::plain, 'f'},
      // Registry entries that read as a noun form, a common word or a patronymic.
      {"Vornamen", Mark::none, 0},
      {"Lilien", Mark::none, 0},
      {"Ebbe", Mark::none, 0},
      {"Wolke", Mark::none, 0},
      {"The", Mark::none, 0},
      {"Nikolajewitsch", Mark::none, 0},
      {"Oliverovitch", Mark::none, 0},
  };
  const auto& lists = gazetteer::name_lists();
  for (const GivenName& n : names) {
    EXPECT_EQ(lists.given(n.name), n.mark) << n.name;
    EXPECT_EQ(lists.given_name_sex(n.name), n.sex) << n.name;
  }
}

TEST(DetectionGazetteer, FindsPeopleWithoutCueWords) {
  const Case cases[] = {
      {"Das Gespräch mit Anna Schmidt fand gestern statt.", "PERSON", "Anna Schmidt"},
      {"Yesterday I met Michael Johnson at the station.", "PERSON", "Michael Johnson"},
      {"Die Unterlagen hat Jürgen Müller-Lüdenscheidt erhalten.", "PERSON", "Jürgen Müller-Lüdenscheidt"},
      {"Die Rede hielt Ursula von der Leyen in Brüssel.", "PERSON", "Ursula von der Leyen"},
      {"Mein Kollege Hans-Peter Wagner ruft an.", "PERSON", "Hans-Peter Wagner"},
      {"Signed by John F. Kennedy yesterday", "PERSON", "John F. Kennedy"},
      {"Die Akte von Anna Maria Becker liegt vor.", "PERSON", "Anna Maria Becker"},
      {"Unser Mitarbeiter Peter Müller meldet sich.", "PERSON", "Peter Müller"},
      {"Die Mieterin Sabine Kowalczyk zahlt pünktlich.", "PERSON", "Sabine Kowalczyk"},
      {"Rückfrage an M. Becker weitergeleitet", "PERSON", "M. Becker"},
      {"Kontoinhaber: Aylin Yıldırım", "PERSON", "Aylin Yıldırım"},
      // Given names common in German offices that only the German registry lists know.
      {"Die Unterlagen hat Uwe Hartmann geprüft.", "PERSON", "Uwe Hartmann"},
      {"Die Vertretung übernimmt Friederike Brandt ab Montag.", "PERSON", "Friederike Brandt"},
      {"Ansprechpartner ist Ömer Çelik aus dem Vertrieb.", "PERSON", "Ömer Çelik"},
      // Given names of adults of every German region that the registry gives only now and then, or
      // that only lists of today's German names hold, before family names no list knows.
      {"Die Unterlagen hat Brunhilde Lüdeking geprüft.", "PERSON", "Brunhilde Lüdeking"},
      {"Rückruf von Tjark Eggerking erbeten.", "PERSON", "Tjark Eggerking"},
      {"Die Vertretung übernimmt Sönke Rickmers ab Montag.", "PERSON", "Sönke Rickmers"},
      {"Ansprechpartnerin ist Levke Hayungs aus dem Vertrieb.", "PERSON", "Levke Hayungs"},
      {"Gestern rief Tomke Rickmers an.", "PERSON", "Tomke Rickmers"},
      {"Das Protokoll führte Oke Wiards.", "PERSON", "Oke Wiards"},
      // Family names of many origins that only the census list of every surname counted 100 times knows.
      {"Social Security No. 078-05-1121 belongs to Grace Okonkwo.", "PERSON", "Grace Okonkwo"},
      {"Der Antrag von Sabine Nwosu liegt vor.", "PERSON", "Sabine Nwosu"},
      {"Yesterday I met Rajesh Mahadevan at the station.", "PERSON", "Rajesh Mahadevan"},
      {"Die Vertretung übernimmt Ngozi Adeyemi ab Montag.", "PERSON", "Ngozi Adeyemi"},
      // Given names of many origins that the US files count fewer than 200 times.
      {"Present: Olusegun Adeyemi, Tomomi Tanaka and Wojciech Kowalski.", "PERSON", "Olusegun Adeyemi"},
      {"Present: Olusegun Adeyemi, Tomomi Tanaka and Wojciech Kowalski.", "PERSON", "Tomomi Tanaka"},
      {"Present: Olusegun Adeyemi, Tomomi Tanaka and Wojciech Kowalski.", "PERSON", "Wojciech Kowalski"},
      // Family names that are given names as well.
      {"Das Gespräch mit Ali Yavuz fand gestern statt.", "PERSON", "Ali Yavuz"},
      {"Rückruf von Hüseyin Demir erbeten.", "PERSON", "Hüseyin Demir"},
      // A family name that is also a town, after a label.
      {"Account holder: Jürgen Weißenfels", "PERSON", "Jürgen Weißenfels"},
      {"Name: Ole Gunnarsson", "PERSON", "Ole Gunnarsson"},
      {"gez. Mark Brandt", "PERSON", "Mark Brandt"},
      {"Dear Anna,\nthank you", "PERSON", "Anna"},
      {"Guten Tag Herr M., wir melden uns.", "PERSON", "M."},
      // Initials where a court decision hides the name.
      {"In dem Rechtsstreit des Herrn K. S., wohnhaft in Mannheim", "PERSON", "K. S."},
      {"Die Zeugin R. bekundete, sie habe", "PERSON", "R."},
      {"vertreten durch den Geschäftsführer T., Beklagte", "PERSON", "T."},
  };
  for (const Case& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence;
  }
}

TEST(DetectionGazetteer, FindsTheSignerUnderAClosingFormula) {
  const Case cases[] = {
      {"Vielen Dank.\n\nMit freundlichen Grüßen\n\nKatrin Zeller\nSachbearbeitung", "PERSON", "Katrin Zeller"},
      {"Thanks again.\n\nKind regards,\nTomasz Wiśniewski\n", "PERSON", "Tomasz Wiśniewski"},
      {"Sincerely,\n\nDr. Olivia Hartmann, Head of HR\n", "PERSON", "Olivia Hartmann"},
      {"Mit freundlichen Grüßen\ni.A. Jonas Weber\n", "PERSON", "Jonas Weber"},
  };
  for (const Case& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence;
  }
}

TEST(DetectionGazetteer, FindsAFamilyNameAloneOnceTheWholeNameStood) {
  const auto found = run_pattern_stage(
      "Thomas Kessler hat den Vertrag am Montag unterschrieben. Kessler bestätigt die Zahlung; "
      "laut Kessler ist alles erledigt. Laut Kessler auch.");
  EXPECT_EQ(of_type(found, "PERSON"), (std::vector<std::string>{"Thomas Kessler", "Kessler", "Kessler", "Kessler"}));
  // Inside a product's or a street's name it is no mention of the person.
  const auto named_after = run_pattern_stage("Jason Franklin wrote it. Send it to 51 Franklin Street; "
                                             "it runs on Free Franklin too.");
  EXPECT_EQ(of_type(named_after, "PERSON"), (std::vector<std::string>{"Jason Franklin"}));
  // Without the whole name the family name alone stays unflagged.
  EXPECT_TRUE(of_type(run_pattern_stage("Kessler bestätigt die Zahlung."), "PERSON").empty());
}

TEST(DetectionGazetteer, FindsCitiesAndCountries) {
  const Case cases[] = {
      {"Wir ziehen nach Leipzig um.", "LOCATION", "Leipzig"},
      {"Die Filiale in Bad Homburg schließt.", "LOCATION", "Bad Homburg"},
      {"Sitz der Gesellschaft ist Frankfurt am Main.", "LOCATION", "Frankfurt am Main"},
      {"She moved to New York last year.", "LOCATION", "New York"},
      {"Lieferung aus Österreich und der Schweiz", "LOCATION", "Österreich"},
      {"Lieferung aus Österreich und der Schweiz", "LOCATION", "Schweiz"},
      {"He was born in Germany.", "LOCATION", "Germany"},
      {"Die Messe in Essen beginnt.", "LOCATION", "Essen"},
      {"Treffen in München, danach Wien", "LOCATION", "Wien"},
      {"Our office is at 500 Market Street, San Francisco.", "LOCATION", "San Francisco"},
      {"Shipped to Mountain View, CA 94043, USA.", "LOCATION", "USA"},
      {"Anschrift:\n1010 Wien", "LOCATION", "Wien"},
      {"Das Grundstück liegt in Freiburg im Breisgau.", "LOCATION", "Freiburg im Breisgau"},
      {"Die Stadt Münster untersagte den Betrieb.", "ORGANIZATION", "Stadt Münster"},
      {"Bescheid des Landkreises Göttingen", "ORGANIZATION", "Landkreises Göttingen"},
      // Countries that are rare given names, states and the countries of the UK.
      {"She moved to France last year.", "LOCATION", "France"},
      {"Der Betrieb sitzt in Nordrhein-Westfalen.", "LOCATION", "Nordrhein-Westfalen"},
      {"Sie zog nach Bayern.", "LOCATION", "Bayern"},
      {"We moved from West Yorkshire to Scotland.", "LOCATION", "Scotland"},
      {"He grew up in Texas.", "LOCATION", "Texas"},
      // A country or region that is also a popular given name, after its town.
      {"We stayed in Atlanta, Georgia, for a week.", "LOCATION", "Georgia"},
  };
  for (const Case& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    EXPECT_TRUE(has(found, c.type, c.surface)) << c.sentence;
  }
}

TEST(DetectionGazetteer, LookalikesAreNoPeopleOrPlaces) {
  const Case cases[] = {
      // German nouns, months, weekdays and sentence starts.
      {"Das Essen war gut, die Halle voll.", "LOCATION", ""},
      {"Im August Wetter war es heiß.", "PERSON", ""},
      {"Am Montag Mittag rufen wir an.", "PERSON", ""},
      {"Will you send the Report tomorrow?", "PERSON", ""},
      {"Die Rose Blüte ist vorbei.", "PERSON", ""},
      {"Mark Ergebnis und Summe", "PERSON", ""},
      {"Nice to meet you. Reading is fun.", "LOCATION", ""},
      {"Sehr geehrte Damen und Herren,", "PERSON", ""},
      {"Die Sitzung findet im Saal statt.", "PERSON", ""},
      // A name inside a street belongs to the address.
      {"Wir wohnen in der Goethestraße 12 seit Jahren", "PERSON", ""},
      {"Lieferung an die Anna-Becker-Straße 5", "PERSON", ""},
      {"Harbour View Ltd, 221B Baker Street, London", "PERSON", ""},
      {"Finanzamt, Am Weidenbach 2-4, Köln", "LOCATION", "Weidenbach"},
      // A town followed by an ordinary noun keeps its own name only.
      {"Wir treffen uns in Köln am Ende der Woche.", "LOCATION", "Köln am Ende"},
      {"Copyright 2003 Martin Willemoes and 2001-2003 University staff", "LOCATION", ""},
      // Given names before German abstract nouns.
      {"Maria Verwaltung und Emma Beratung", "PERSON", ""},
      // A compass point or a lake that is a given name too, and a name before an area word, name places.
      {"Cases of West Nile virus were reported in West Bengal.", "PERSON", ""},
      {"The hotel overlooks Lake Arenal and the volcano.", "PERSON", ""},
      {"Mauna Loa and Mauna Kea are volcanoes.", "PERSON", ""},
      {"He joined Goldman Sachs in 2010.", "PERSON", ""},
      // Dates of change logs, and a proper noun that the census counts as a surname too.
      {"Thu Oct 27 22:17:17 2014  Ken Pizzini", "PERSON", "Thu Oct"},
      {"Sun Nov 28 2004: release", "PERSON", ""},
      {"Skip Java-related targets.", "PERSON", ""},
      {"Van Zandt County, TX, total persons", "PERSON", ""},
      // Entries of the given-name registry that are a noun's form, not a name, before a family name.
      {"Bitte Vornamen Eggerking eintragen.", "PERSON", ""},
      {"Nachname: Hayungs\nVornamen Levke Tomke", "PERSON", "Vornamen Levke Tomke"},
      {"Im Beet stehen Lilien Rickmers' schönster Sorte.", "PERSON", ""},
      {"Bei Ebbe Hayungs besuchen.", "PERSON", ""},
  };
  for (const Case& c : cases) {
    const auto found = run_pattern_stage(c.sentence);
    if (c.surface.empty()) {
      EXPECT_TRUE(of_type(found, c.type).empty()) << c.sentence << " -> " << of_type(found, c.type).front();
    } else {
      EXPECT_FALSE(has(found, c.type, c.surface)) << c.sentence;
    }
  }
  // The street itself is found as an address.
  EXPECT_TRUE(has(run_pattern_stage("Wir wohnen in der Goethestraße 12 seit Jahren"), "ADDRESS", "Goethestraße 12"));
}

TEST(DetectionGazetteer, ConfidenceFollowsTheEvidence) {
  auto confidence_of = [](const std::string& text, const std::string& surface) {
    for (const Detection& d : run_pattern_stage(text)) {
      if (d.text == surface) return d.confidence;
    }
    return 0.0;
  };
  const double known_family = confidence_of("Gestern rief Anna Schmidt an.", "Anna Schmidt");
  const double unknown_family = confidence_of("Gestern rief Anna Zwirbelmayr an.", "Anna Zwirbelmayr");
  const double common_word_given = confidence_of("Gestern rief Will Fischer an.", "Will Fischer");
  EXPECT_GE(known_family, 0.85);
  EXPECT_GT(unknown_family, 0.0);
  EXPECT_LT(unknown_family, known_family);
  EXPECT_GT(common_word_given, 0.0);
  EXPECT_LT(common_word_given, known_family);
  // A plain city outright, a city that is also a word only after a preposition.
  EXPECT_GT(confidence_of("Leipzig ist schön.", "Leipzig"), confidence_of("Die Messe in Essen.", "Essen"));
}

// Made-up letters: every name, number and address in them is invented.
TEST(DetectionGazetteer, FindsThePeopleAndPlacesOfAGermanLetter) {
  const std::string letter =
      "Stadtwerke Musterstadt GmbH · Postfach 12 34 · 99084 Erfurt\n"
      "\n"
      "Herrn\n"
      "Günter Albrecht\n"
      "Lindenweg 4\n"
      "07743 Jena\n"
      "\n"
      "Erfurt, 2. Mai 2025\n"
      "\n"
      "Sehr geehrter Herr Albrecht,\n"
      "\n"
      "Ihre Tochter Lena Albrecht hat uns mitgeteilt, dass Sie im Juni nach Dresden ziehen. "
      "Ihr Ansprechpartner bleibt Frank Köhler aus unserem Büro in Weimar. "
      "Die Abrechnung geht an die Kontoinhaberin: Marta Nowak.\n"
      "Albrecht und Nowak erhalten eine Kopie.\n"
      "\n"
      "Mit freundlichen Grüßen\n"
      "\n"
      "Sabine Hoffmann\n"
      "Kundenservice\n";
  const auto found = run_pattern_stage(letter);
  const auto people = of_type(found, "PERSON");
  const std::set<std::string> expected_people = {"Günter Albrecht", "Albrecht", "Lena Albrecht", "Frank Köhler",
                                                 "Marta Nowak",     "Nowak",    "Sabine Hoffmann"};
  EXPECT_EQ(std::set<std::string>(people.begin(), people.end()), expected_people);
  const auto places = of_type(found, "LOCATION");
  const std::set<std::string> expected_places = {"Erfurt", "Dresden", "Weimar"};
  EXPECT_EQ(std::set<std::string>(places.begin(), places.end()), expected_places);
}

TEST(DetectionGazetteer, FindsThePeopleAndPlacesOfAnEnglishLetter) {
  const std::string letter =
      "Northbridge Consulting Ltd\n"
      "14 Harbour Street, Bristol\n"
      "\n"
      "3 March 2025\n"
      "\n"
      "Dear Emily,\n"
      "\n"
      "Thank you for meeting with Daniel Whitaker and me in Manchester last week. "
      "As agreed, Rebecca Osei will send the contract from our Dublin office. "
      "Whitaker has already reviewed the figures, and the team in Canada is ready. "
      "Please call Mark if anything is unclear.\n"
      "\n"
      "Kind regards,\n"
      "\n"
      "Jonathan Price\n"
      "Managing Director\n";
  const auto found = run_pattern_stage(letter);
  const auto people = of_type(found, "PERSON");
  const std::set<std::string> expected_people = {"Emily", "Daniel Whitaker", "Rebecca Osei", "Whitaker",
                                                 "Jonathan Price"};
  EXPECT_EQ(std::set<std::string>(people.begin(), people.end()), expected_people);
  const auto places = of_type(found, "LOCATION");
  const std::set<std::string> expected_places = {"Bristol", "Manchester", "Dublin", "Canada"};
  EXPECT_EQ(std::set<std::string>(places.begin(), places.end()), expected_places);
}

}  // namespace
}  // namespace veskor::backend::detection
