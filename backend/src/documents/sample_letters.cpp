/*
 * Holds two invented sample letters as constant text and hands one out together with the file name
 * it should carry.
 */
#include "documents/sample_letters.hpp"

namespace veskor::backend::documents {
namespace {

// A German letter from a law firm about unpaid service charges. It has a sender line, the
// recipient's address, a date and file reference, a body with a company register number, an
// amount, dates, an IBAN, a phone number and an e-mail address, and a signature.
constexpr const char* kGermanLetter =
    "Kanzlei Brandt & Oswald Rechtsanwälte PartG mbB · Hafenstraße 21 · 20459 Hamburg\n"
    "\n"
    "Herrn\n"
    "Matthias Kellermann\n"
    "Ahornweg 12\n"
    "34117 Kassel\n"
    "\n"
    "Hamburg, den 7. Oktober 2025\n"
    "Unser Zeichen: 12 O 318/25\n"
    "\n"
    "Mietsache Kellermann ./. Lindqvist Wohnbau GmbH\n"
    "\n"
    "Sehr geehrter Herr Kellermann,\n"
    "\n"
    "wir vertreten die Lindqvist Wohnbau GmbH (Amtsgericht Hamburg, HRB 204518) in der oben "
    "genannten Angelegenheit. Unsere Mandantin hat uns mitgeteilt, dass die Nebenkosten für das "
    "Jahr 2024 in Höhe von 1.482,60 € bis heute nicht beglichen wurden, obwohl die Abrechnung "
    "Ihnen am 14.03.2025 zugegangen ist.\n"
    "\n"
    "Wir fordern Sie auf, den Betrag bis zum 31.10.2025 auf das folgende Konto zu überweisen:\n"
    "IBAN DE25 1002 0030 0123 4567 89\n"
    "\n"
    "Für Rückfragen erreichen Sie unsere Mitarbeiterin Frau Sabine Vogt telefonisch unter "
    "+49 40 55512347 oder per E-Mail an s.vogt@brandt-oswald.example.\n"
    "\n"
    "Mit freundlichen Grüßen\n"
    "\n"
    "Dr. Helena Brandt\n"
    "Rechtsanwältin\n";

// The English letter follows the German one in layout and in the kinds of values it carries, so
// detection can be tried in either language.
constexpr const char* kEnglishLetter =
    "Ashdown & Pryce Solicitors LLP, 48 Fenwick Lane, Leeds LS1 4QT\n"
    "\n"
    "Mr Daniel Whitcombe\n"
    "17 Orchard Close\n"
    "York YO24 3RP\n"
    "\n"
    "7 October 2025\n"
    "Our reference: AP/2025/0318\n"
    "\n"
    "Dear Mr Whitcombe,\n"
    "\n"
    "Re: Unpaid service charges, Harrowgate Residential Ltd\n"
    "\n"
    "We act for Harrowgate Residential Ltd in respect of the service charges for the year 2024. "
    "Our client informs us that the sum of £1,482.60 remains outstanding, although the statement "
    "was sent to you on 14 March 2025.\n"
    "\n"
    "Please pay this amount by 31 October 2025 into the following account:\n"
    "IBAN GB82 WEST 1234 5698 7654 32\n"
    "\n"
    "If you have any questions, please contact our colleague Ms Sarah Lindell on "
    "+44 113 496 0732 or by e-mail at s.lindell@ashdown-pryce.example.\n"
    "\n"
    "Yours sincerely,\n"
    "\n"
    "Dr Helen Ashdown\n"
    "Partner\n";

}  // namespace

SampleLetter sample_letter(std::string_view lang) {
  // Only the exact code "de" selects German; any other code falls back to the English letter
  // below.
  if (lang == "de") return {"sample-letter-de.txt", kGermanLetter};
  return {"sample-letter-en.txt", kEnglishLetter};
}

}  // namespace veskor::backend::documents
