// The booking words come from the bookkeeping itself: the account classes
// and the names of the booking sides in the German standard charts of
// accounts (SKR 03 and SKR 04: "Aufwendungen", "Erlöse", "Erträge",
// "Abschreibungen", "Vorsteuer", "Soll", "Haben") and the English terms of
// double-entry bookkeeping ("ledger", "journal", "posting", "expense",
// "revenue", "chart of accounts"). "Debit" and "credit" stay out: a direct
// debit or a credit transfer names a bank account.
#include "detection/booking_words.hpp"

#include <algorithm>
#include <iterator>

#include "detection/clause_words.hpp"

namespace veskor::backend::detection {

namespace {

constexpr std::size_t kBookingWordsRead = 10;
constexpr std::size_t kBookingReach = 100;

// Parts of a word that make it a booking word wherever they stand in it
// ("Materialaufwand", "Umsatzerlöse", "Gegenkonto", "Buchungssatz").
constexpr std::string_view kBookingParts[] = {
    "aufwand", "aufwend", "erlös", "erloes", "ertrag", "erträg", "buchung", "gebucht", "verbucht", "gegenkonto",
    "sachkonto", "kontenrahmen", "kontenplan", "kontenklasse", "kostenstelle", "kostenart", "hauptbuch",
    "abschreibung", "vorsteuer", "umsatzsteuer", "bilanz", "ledger", "expense", "revenue", "depreciation",
    "accrual"};
// Whole words.
constexpr std::string_view kBookingWords[] = {
    "skr03", "skr04", "guv", "journal", "posted", "posting", "postings", "booked", "booking", "bookings", "buchen"};

bool ends_sentence(const ClauseWord& word) {
  const char last = word.surface.back();
  return last == '.' || last == '!' || last == '?';
}

// The sides of a booking, capitalised as nouns ("Soll 500,00", "Haben:",
// "Soll/Haben"), not where a sentence opens with them: "soll" and "haben"
// are verbs too ("Haben Sie Konto 1234567 angegeben?").
bool booking_side(const ClauseWord& word, bool opens_sentence) {
  const std::string_view surface = word.surface;
  const std::size_t length = surface.starts_with("Soll") ? 4 : surface.starts_with("Haben") ? 5 : 0;
  if (length == 0) return false;
  const std::string_view rest = surface.substr(length);
  if (rest.starts_with("/")) return true;  // "Soll/Haben" is no verb
  return (rest.empty() || rest == ":") && !opens_sentence;
}

bool booking_word(const ClauseWord& word, bool opens_sentence) {
  if (booking_side(word, opens_sentence)) return true;
  const std::string& folded = word.folded;
  if (is_listed(kBookingWords, folded)) return true;
  return std::any_of(std::begin(kBookingParts), std::end(kBookingParts),
                     [&](std::string_view part) { return folded.find(part) != std::string::npos; });
}

}  // namespace

bool in_booking_context(std::string_view text, ByteSpan number) {
  // Nearest first: a word opens its sentence when none stands before it on
  // the line or the one before ends a sentence.
  const auto before = words_before(text, number.begin, kBookingWordsRead, kBookingReach);
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (booking_word(before[i], i + 1 == before.size() || ends_sentence(before[i + 1]))) return true;
  }
  const auto after = words_after(text, number.end, kBookingWordsRead, kBookingReach);
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (booking_word(after[i], i > 0 && ends_sentence(after[i - 1]))) return true;
  }
  const std::size_t from = number.begin > kBookingReach ? number.begin - kBookingReach : 0;
  const std::string_view around = text.substr(from, std::min(text.size(), number.end + kBookingReach) - from);
  return around.find("chart of accounts") != std::string_view::npos ||
         around.find("Chart of Accounts") != std::string_view::npos;
}

}  // namespace veskor::backend::detection
