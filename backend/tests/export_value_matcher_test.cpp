#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "export/text_decoding.hpp"
#include "export/value_matcher.hpp"

namespace veskor::backend::exporting {
namespace {

// A literal's bytes, zeros included.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

struct FindRow {
  const char* text;
  std::vector<std::string> values;
  bool found;
};

// One search for every check: words, joined forms and runs of scripts
// written without spaces, in every encoding a file may write them in.
TEST(ValueMatcher, FindsEveryFormOfAValueAndNoFalseOne) {
  const std::vector<std::string> anna = {"Anna Zimtschnecke", "Anna", "Zimtschnecke"};
  const std::vector<FindRow> rows = {
      // as words
      {"Brief an Anna Zimtschnecke.", anna, true},
      {"ANNA\n  ZIMTSCHNECKE", anna, true},
      {"Annabelle", {"Anna"}, false},
      {"Zimtschneckenrezept", {"Zimtschnecke"}, false},
      // joined: separators out of both sides, case changes, parts after parts
      {"https://example.org/u/AnnaZimtschnecke", {"Anna Zimtschnecke"}, true},
      {"https://example.org/annazimtschnecke", {"Anna Zimtschnecke"}, true},
      {"ANNAZIMTSCHNECKE", {"Anna Zimtschnecke"}, true},
      {"zimtschneckeanna", {"Anna", "Zimtschnecke"}, true},
      {"anna-zimt.schnecke", {"Anna Zimtschnecke"}, true},
      {"Maxi_CV", {"Maxi"}, true},
      {"MaxiCV", {"Maxi"}, true},
      {"Annahme", {"Anna"}, false},
      // joined inside one token only, never across the spaces of prose
      {"which might give us a small increase", {"USA"}, false},
      {"Anna Zimt schnecke", {"Anna Zimtschnecke"}, false},
      {"{mohammad.r.haghighat}@intel.com", {"Mohammad R. Haghighat"}, true},
      {"ottilie_bren.pdf", {"Ottilie Bren"}, true},
      {"#section-ottilie-bren", {"Ottilie Bren"}, true},
      // a part shorter than three letters only as a word
      {"Lima", {"Li"}, false},
      {"LiWei", {"Li"}, false},
      {"Li Wei", {"Li"}, true},
      {"skimming", {"Kim"}, false},
      {"KimLee", {"Kim"}, true},
      // scripts written without spaces: anywhere inside a run
      {"\u79c1\u306f\u5c71\u7530\u592a\u90ce\u3067\u3059", {"\u5c71\u7530\u592a\u90ce"}, true},
      {"\u0e04\u0e38\u0e13\u0e2a\u0e21\u0e0a\u0e32\u0e22\u0e21\u0e32", {"\u0e2a\u0e21\u0e0a\u0e32\u0e22"}, true},
      {"\u5c71\u7530\u592a\u90ce", {"\u5c71"}, false},
      // placeholders are not searched
      {"[PERSON_1] schreibt", {"Person"}, false},
      // decoded forms
      {"Zimt&#115;chnecke", {"Zimtschnecke"}, true},
      {"Zimt&#x73;chnecke", {"Zimtschnecke"}, true},
      {"/Zimt#73chnecke", {"Zimtschnecke"}, true},
      {"?u=Anna%20Zimtschnecke", {"Anna Zimtschnecke"}, true},
      {"?u=Anna+Zimtschnecke", {"Anna Zimtschnecke"}, true},
      {"{\\rtlch Zimt\\'73chnecke}", {"Zimtschnecke"}, true},
      {"{Zimt\\u115?chnecke}", {"Zimtschnecke"}, true},
      // compatibility forms and separators of other scripts fold as the search folds them
      {"\uff21\uff4e\uff4e\uff41 \uff3a\uff49\uff4d\uff54\uff53\uff43\uff48\uff4e\uff45\uff43\uff4b\uff45", anna, true},
      {"Anna\u00a0Zimtschnecke", {"Anna Zimtschnecke"}, true},
      {"anna\u2010zimt\u2011schnecke", {"Anna Zimtschnecke"}, true},
      {"Zimt\u00adschnecke", {"Zimtschnecke"}, true},
      {"ZIMTSCHNECKE\u2122", {"Zimtschnecke"}, true},
      {"BR\u00d6SEL", {"Br\u00f6sel"}, true},
      {"Bro\u0308sel", {"Br\u00f6sel"}, true},
      {"STRASSE", {"Stra\u00dfe"}, true},
      {"\u00a8Zimtschnecke", {"Zimtschnecke"}, true},
      {"Anna\u3000Zimtschnecke", {"Anna Zimtschnecke"}, true},
      {"anna\u2010\u2010zimtschnecke", {"Anna Zimtschnecke"}, true},
      {"Anna \t\r\n Zimtschnecke", {"Anna Zimtschnecke"}, true},
      // at the very end of the text, and there only joined
      {"Gruss an Zimtschnecke", {"Zimtschnecke"}, true},
      {"ID: ANNA_ZIMTSCHNECKE", {"Anna Zimtschnecke"}, true},
      // bytes that are no UTF-8 read as Latin-1 (a letter, a no-break space, a soft hyphen)
      {"Br\xF6sel", {"Br\u00f6sel"}, true},
      {"Zimt\xFFschnecke", {"Zimtschnecke"}, false},
      {"Anna\xA0Zimtschnecke", {"Anna Zimtschnecke"}, true},
      {"Zimt\xADschnecke", {"Zimtschnecke"}, true},
      {"Zimtschnecke \xE2\x80", {"Zimtschnecke"}, true},
      {"Zimtschnecke\xE2\x80", {"Zimtschnecke"}, false},
      // a sign that escapes nothing before one that does
      {"100% %41nna", {"Anna"}, true},
      {"&foo; &#65;nna", {"Anna"}, true},
      {"&#60;&#65;nna", {"Anna"}, true},
      {"1.00", {"100"}, false},
  };
  for (const FindRow& row : rows) {
    EXPECT_EQ(ValueMatcher(row.values).found_in(row.text), row.found) << row.text;
  }
  // UTF-16: with its mark, little endian without one and with a reference,
  // and a string of it among others.
  const std::string big_endian = bytes("\xFE\xFF\0Z\0i\0m\0t\0s\0c\0h\0n\0e\0c\0k\0e");
  const std::string little_endian = bytes("Z\0i\0m\0t\0&\0#\0\x31\0\x31\0\x35\0;\0c\0h\0n\0e\0c\0k\0e\0");
  const std::string in_a_line = bytes("(x)\n\xFE\xFF\0Z\0i\0m\0t\0s\0c\0h\0n\0e\0c\0k\0e\n(y)");
  for (const std::string& text : {big_endian, little_endian, in_a_line}) {
    EXPECT_TRUE(ValueMatcher(std::vector<std::string>{"Zimtschnecke"}).found_in(text)) << text.size();
  }
  // A zero byte is a character of its own: no space, no separator.
  EXPECT_FALSE(ValueMatcher(std::vector<std::string>{"Anna Zimtschnecke"}).found_in(bytes("Anna\0Zimtschnecke")));
  EXPECT_TRUE(ValueMatcher(std::vector<std::string>{"Zimtschnecke"}).found_in(bytes("x\0Zimtschnecke\0")));
}

// A long text (a drawing's operators and numbers) is searched only around
// the places a quick look finds: a value stands found wherever it stands,
// also where the text holds letters of its own beside it.
TEST(ValueMatcher, AValueInALongTextIsFoundWhereverItStands) {
  std::string drawing;
  for (int i = 0; drawing.size() < 1280 * 1024; ++i) {
    drawing += std::to_string(i % 997) + " 0 0 " + std::to_string(i % 13) + ".5 re f q Q BT /F1 12 Tf ET\n";
  }
  const ValueMatcher matcher(std::vector<std::string>{"Anna Zimtschnecke", "Baltimore"});
  EXPECT_FALSE(matcher.found_in(drawing));
  struct Row {
    std::size_t at;  // where in the drawing the text goes
    std::string text;
    bool found;
  };
  const std::vector<Row> rows = {
      {0, "(Anna Zimtschnecke) Tj ", true},
      {drawing.size() / 2, "(anna\n  zimtschnecke) Tj ", true},
      {1024 * 1024 - 5, "/AnnaZimtschnecke Do ", true},
      {drawing.size(), " % Baltimore", true},
      {drawing.size() / 3, "(\uff22\uff41\uff4c\uff54\uff49\uff4d\uff4f\uff52\uff45) Tj ", true},
      {drawing.size() / 3, "(Baltimoreans) Tj ", false},
      {drawing.size() / 4, "(Anna Zimt schnecke) Tj ", false},
      {drawing.size(), "/ANNA_ZIMTSCHNECKE", true},
      {drawing.size() - 1, "(\u00c4rger in BALTIMORE)", true},
      {drawing.size() / 5, "(Baltimor\xAD\xAD" "e) Tj ", true},
  };
  for (const Row& row : rows) {
    std::string text = drawing;
    text.insert(row.at, row.text);
    EXPECT_EQ(matcher.found_in(text), row.found) << row.text << " at " << row.at;
  }
}

// What the check finds is what the rewriting replaces: the spans of the text
// as written, each with its value's placeholder.
TEST(ValueMatcher, SpansCoverWhatIsFound) {
  const ValueMatcher matcher(std::vector<SurfaceReplacement>{
      {"Anna Zimtschnecke", "[PERSON_1]"}, {"Anna", "[PERSON_1]"}, {"Zimtschnecke", "[PERSON_1]"}});
  struct Row {
    std::string text, replaced;
  };
  for (const Row& row : std::vector<Row>{
           {"/u/AnnaZimtschnecke/", "/u/[PERSON_1]/"},
           {"ANNAZIMTSCHNECKE", "[PERSON_1]"},
           {"Anna_Zimtschnecke", "[PERSON_1]_[PERSON_1]"},
           {"zimtschneckeanna", "[PERSON_1][PERSON_1]"},
           {"Annahme", "Annahme"},
           {"{anna.zimtschnecke}@example.org", "{[PERSON_1].[PERSON_1]}@example.org"},
           {"gab uns Anna Zimt schnecke", "gab uns [PERSON_1] Zimt schnecke"},
       }) {
    EXPECT_EQ(apply_spans(row.text, matcher.find(row.text)), row.replaced) << row.text;
  }
}

TEST(TextDecoding, Utf16GoesBackInItsOwnOrder) {
  const std::string text = "Zimtschnecke \u5c71\u7530 \U0001F600";
  for (const Utf16Order order : {Utf16Order::BigEndian, Utf16Order::LittleEndian}) {
    const std::string written = utf8_to_utf16(text, order, true);
    ASSERT_EQ(utf16_order(written), order);
    EXPECT_EQ(utf16_to_utf8(written, order), text);
  }
  EXPECT_EQ(utf16_order(utf8_to_utf16("Zimtschnecke", Utf16Order::LittleEndian, false)), Utf16Order::LittleEndian);
  EXPECT_FALSE(utf16_order("Zimtschnecke").has_value());
  EXPECT_EQ(character_references_resolved("Zimt&#115;chnecke &#60;b&#x3e;"), "Zimtschnecke &#60;b&#x3e;");
}

// Each encoding is undone wherever it first stands, also after a sign that
// escapes nothing; a text with no sign of any encoding has no other form.
TEST(TextDecoding, EachEncodingIsUndoneWhereverItStands) {
  struct Row {
    std::string text;
    std::string form;  // among the decoded forms; none at all when empty
  };
  const std::vector<Row> rows = {
      {"100% of %41nna", "100% of Anna"},
      {"a+b", "a b"},
      {"/Anna#20Zimt #2", "/Anna Zimt #2"},
      {"&foo; &#65;nna &", "&foo; Anna &"},
      {"&amp;&#x41;", "&A"},
      {"Brennecke\u200B", "Brennecke"},
      {"\u00e4\u200B\xFF\u00e4", "\u00e4\xFF\u00e4"},
      {bytes("\x1B" "de\x1B" "Anna"), "Anna"},
      {bytes("ab\xFE\xFF\0c\0d"), "abcd"},
      {"{\\'e4}", "{\u00e4}"},
      {"Anna Zimtschnecke (1) Tj /F1 12 Tf [3 -2] TJ", ""},
  };
  for (const Row& row : rows) {
    const std::vector<std::string> forms = decoded_forms(row.text);
    if (row.form.empty()) {
      EXPECT_TRUE(forms.empty()) << row.text;
    } else {
      EXPECT_NE(std::find(forms.begin(), forms.end(), row.form), forms.end()) << row.text;
    }
    EXPECT_EQ(std::find(forms.begin(), forms.end(), row.text), forms.end()) << row.text;
  }
}

// What a reader does not see is taken out before the search: characters
// without width and markup between the letters of a value.
TEST(TextDecoding, InvisibleCharactersAndMarkupAreTakenOut) {
  struct Row {
    std::string text;
    std::optional<std::string> plain;    // without_invisible_characters
    std::optional<std::string> rendered;  // without_markup
  };
  const std::vector<Row> rows = {
      {"Bren\u200Bnecke", "Brennecke", std::nullopt},
      {"Bren\u200D\u2060\uFEFFnecke", "Brennecke", std::nullopt},
      {"\u202EBrennecke\u202C \u200Fx", "Brennecke x", std::nullopt},
      {"Bren\u00ADnecke", "Brennecke", std::nullopt},
      {bytes("Bren\x1B" "de\x1Bnecke"), "Brennecke", std::nullopt},
      {bytes("Bren\x1B" "deDE\x1Bnecke"), "Brennecke", std::nullopt},
      {"Br\u00F6sel", std::nullopt, std::nullopt},
      {"Bren<!-- x -->necke", std::nullopt, "Brennecke"},
      {"<span>Bren</span><span>necke</span>", std::nullopt, "Brennecke"},
      {"<p>Bren<![CDATA[necke]]></p>", std::nullopt, "Brennecke"},
      {"<b>Herr</b><i>Meier</i>", std::nullopt, "HerrMeier"},
      {"<td>Herr</td> <td>Meier</td>", std::nullopt, "Herr Meier"},
      {"Herr,<br/>Meier</p>", std::nullopt, "Herr, Meier"},
      {"<</Length 5>> stream", std::nullopt, std::nullopt},
      {"a < b and c > d", std::nullopt, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(without_invisible_characters(row.text), row.plain) << row.text;
    EXPECT_EQ(without_markup(row.text), row.rendered) << row.text;
  }
  // Each form of a value is read so too: a reference to a zero-width space,
  // markup in UTF-16.
  const ValueMatcher family(std::vector<std::string>{"Brennecke"});
  for (const std::string& text : {std::string("Bren&#x200B;necke"), std::string("Bren<!-- -->necke"),
                                  utf8_to_utf16("<rc><span>Bren</span><span>necke</span></rc>", Utf16Order::BigEndian, true),
                                  utf8_to_utf16("Bren\x1B" "de\x1Bnecke", Utf16Order::BigEndian, true)}) {
    EXPECT_TRUE(family.found_in(text)) << text;
  }
}

}  // namespace
}  // namespace veskor::backend::exporting
