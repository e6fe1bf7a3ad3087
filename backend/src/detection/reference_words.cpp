#include "detection/reference_words.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "detection/clause_words.hpp"

namespace veskor::backend::detection {

namespace {

// How many words before a number are read, and how far back.
constexpr std::size_t kReferenceWordsRead = 7;
constexpr std::size_t kReferenceReach = 120;

// Words that name the kind of a thing's or a document's number, as the last
// part of a German compound too ("Geschenkkarte", "Bonus-Schlüssel",
// "Ersatzteilnummer", "Webseite"), in the folded form.
constexpr std::string_view kReferenceEnds[] = {
    // orders, invoices, contracts and customers
    "order", "invoice", "ticket", "reference", "customer", "contract", "rechnung", "bestellung", "auftrag",
    "vertrag", "kunde", "kunden", "referenz",
    // things: articles, products, models, catalogues, parts, serials
    "item", "article", "artikel", "product", "produkt", "model", "modell", "catalog", "catalogue", "katalog",
    "part", "teil", "teile", "serial", "serien", "ware", "type", "charge", "batch",
    // vouchers, cards, keys and codes
    "voucher", "coupon", "gutschein", "card", "karte", "key", "schlüssel", "schluessel", "code", "promo",
    // pages and tables
    "page", "pages", "seite", "seiten", "table", "tabelle",
    // phone numbers
    "phone", "telefon", "mobile"};
// Short words and abbreviations that count only whole: "S." and "p." of a
// page, "Art.-Nr.", "Ref.", "Az.", "SKU".
constexpr std::string_view kReferenceWords[] = {
    "s", "p", "pp", "art", "ref", "az", "lot", "los", "sku", "ean", "gtin", "typ", "tel", "fax", "mobil",
    "handy", "sach", "kd", "best", "rg", "vgl"};
// The number words written after a cue, alone or joined to it; "ID" only
// joined ("Produkt-ID").
constexpr std::string_view kNumberWords[] = {"nr", "no", "nos", "nummer", "number", "num"};
constexpr std::string_view kNumberAbbreviations[] = {"nr", "no", "nos"};
constexpr std::string_view kJoinedNumberWords[] = {"nr", "no", "nos", "nummer", "number", "num", "id"};
// The articles and "of" that open an attribute of the thing ("des
// Hilfsmittels", "of the charger"); "for" and "für" open none ("Bestellung
// für Müller" names the person).
constexpr std::string_view kAttributeWords[] = {"des", "der", "die", "das", "dem",
                                                "den", "eines", "einer", "of", "the"};
// A personal number's own cue before a card or number word keeps the number
// a personal one ("social security card", "Sozialversicherungskarte").
constexpr std::string_view kPersonalCues[] = {"ssn", "social", "security", "insurance", "nino",
                                              "svnr", "vsnr",   "rvnr",     "sv"};

bool personal_cue(std::string_view folded) {
  return is_listed(kPersonalCues, folded) || folded.find("versicher") != std::string_view::npos ||
         folded.find("sozial") != std::string_view::npos;
}

// The word without a number word joined to its end ("katalognr", "artikelnummer").
std::string_view without_number_word(std::string_view folded) {
  for (const std::string_view number : kJoinedNumberWords) {
    if (folded.size() > number.size() && folded.ends_with(number))
      return folded.substr(0, folded.size() - number.size());
  }
  return folded;
}

bool reference_word(std::string_view folded) {
  const std::string_view stem = without_number_word(folded);
  if (is_listed(kReferenceWords, stem)) return true;
  return std::any_of(std::begin(kReferenceEnds), std::end(kReferenceEnds),
                     [&](std::string_view end) { return stem.ends_with(end); });
}

// A word of signs alone, no letter or digit in it.
bool is_sign(std::string_view folded) {
  return std::none_of(folded.begin(), folded.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) == 0xC3;
  });
}

}  // namespace

bool named_as_reference(std::string_view text, ByteSpan number) {
  const auto words = words_before(text, number.begin, kReferenceWordsRead, kReferenceReach);
  bool number_word_first = false;
  bool attribute = false;  // a content word was passed that must follow an article or preposition
  for (std::size_t i = 0; i < words.size(); ++i) {
    const ClauseWord& word = words[i];
    const std::string& folded = word.folded;
    // A comma or a bracket after a word ends its clause before the number.
    if (word.ends_clause) break;
    if (is_sign(folded)) continue;  // "#", "–", ":"
    if (personal_cue(folded)) return false;
    if (is_listed(kNumberWords, folded)) {
      // "Nr. 219-55-4032" names a reference; "die Nummer", "his number" do not.
      number_word_first = number_word_first || (i == 0 && is_listed(kNumberAbbreviations, folded));
      continue;
    }
    if (is_listed(kAttributeWords, folded)) {
      attribute = false;
      continue;
    }
    if (reference_word(folded) && !attribute) {
      // "social security card": the personal cue before the word wins.
      for (std::size_t k = i + 1; k < words.size() && k <= i + 2; ++k) {
        if (personal_cue(words[k].folded)) return false;
      }
      return true;
    }
    if (attribute) break;  // two content words: no attribute of a reference
    attribute = true;
  }
  return number_word_first;
}

}  // namespace veskor::backend::detection
