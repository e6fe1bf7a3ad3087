// Made-up German and English business letters, alternating, with names,
// dates, amounts, account and phone numbers, addresses and plain prose varied
// by a counter: the mixed letter text the detector is measured and checked on.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace veskor::bench {

// The letter with number `i` (about 1.4 KB; even numbers are German).
inline std::string mixed_letter(std::size_t i) {
  // Given names cycle with i % 8 and family names with (i / 8) % 8, so 64 distinct name pairs come
  // before any repeat; i = 9, for example, gives Jonas Weber.
  static constexpr std::array<const char*, 8> kFirst = {"Anna", "Jonas", "Lena", "Paul", "Marie", "Felix", "Sophie", "Lukas"};
  static constexpr std::array<const char*, 8> kLast = {"Becker", "Weber", "Schulz", "Wagner", "Hoffmann", "Koch", "Richter", "Klein"};
  static constexpr std::array<const char*, 4> kStreet = {"Hauptstraße", "Lindenweg", "Am Markt", "Gartenstraße"};
  static constexpr std::array<const char*, 4> kCity = {"Köln", "Berlin", "Frankfurt am Main", "Bad Homburg"};
  static constexpr std::array<const char*, 4> kEnglishStreet = {"Baker Street", "High Road", "Park Avenue", "Mill Lane"};
  static constexpr std::array<const char*, 4> kCompany = {"Example Holdings Ltd.", "Muster & Partner GmbH", "Acme Inc.", "Weber Bau AG"};
  const std::string first = kFirst[i % 8];
  const std::string last = kLast[(i / 8) % 8];
  const std::string n = std::to_string(i);
  // The day stays in 1..28 and the month in 1..12, so every date exists in every month; i = 30
  // gives day 3, month 7.
  const std::string day = std::to_string(i % 28 + 1);
  const std::string month = std::to_string(i % 12 + 1);
  // Even numbers take the German letter and odd ones the English, so consecutive letters alternate
  // languages.
  if (i % 2 == 0) {
    // The amount runs 100..999 (i = 2 gives 102,50 €), the postcode 10000 + (i * 37) % 89999 stays
    // five digits (i = 2 gives 10074), and the phone number and e-mail both carry i, so no two
    // letters share them.
    return "Sehr geehrte Frau " + first + " " + last + ",\n"
           "wie am " + day + "." + month + ".2024 besprochen, senden wir Ihnen die Unterlagen zum Vorgang " + n +
           ". Der Termin am " + day + "/" + month + "/2025 um 10:30 Uhr bleibt bestehen. Bitte überweisen Sie den "
           "Betrag von " + std::to_string(100 + i % 900) + ",50 € auf das Konto DE89 3704 0044 0532 0130 00 und melden "
           "Sie sich unter +49 221 " + std::to_string(9000000 + i) + " oder per E-Mail an " + first + "." + last + n +
           "@example.org.\nIm Übrigen verweisen wir auf unser Schreiben vom letzten Monat und bitten um eine kurze "
           "Bestätigung des Eingangs. Die weiteren Schritte stimmen wir gern telefonisch mit Ihnen ab; sollten "
           "Sie Fragen zu den Unterlagen haben, wenden Sie sich bitte jederzeit an unser Büro. Wir weisen darauf "
           "hin, dass die Frist zur Stellungnahme in vier Wochen abläuft und eine Verlängerung nur auf Antrag "
           "möglich ist.\nUnsere Anschrift: " + kStreet[i % 4] + " " + std::to_string(i % 120 + 1) + ", " +
           std::to_string(10000 + (i * 37) % 89999) + " " + kCity[i % 4] + ". Steuernummer und weitere Angaben "
           "finden Sie in der Anlage, Version 1.2.3.4 des Formulars.\n"
           "Mit freundlichen Grüßen\n" + kCompany[i % 4] + "\n\n";
  }
  // For odd i, (i + 1) % 4 is only 0 or 2, so English letters are signed by just two of the four
  // companies; i = 1 gives Mr. Becker, phone +44 20 7946 1001 and Acme Inc.
  return "Dear Mr. " + last + ",\nthank you for your letter of March " + day + ", 2024 regarding file " + n +
         ". We have reviewed the documents you sent and would like to arrange a meeting with you and your "
         "colleagues at your earliest convenience. Please note that our office has moved to " +
         std::to_string(i % 300 + 1) + " " + kEnglishStreet[i % 4] + " and that our new phone number is "
         "+44 20 7946 " + std::to_string(1000 + i % 9000) + ". The invoice of $" + std::to_string(200 + i % 800) +
         ".00 remains open; kindly transfer the amount within fourteen days. Should you have any questions about "
         "the contract or the schedule, do not hesitate to contact " + first + " " + last + " at " + first + n +
         "@example.com or visit https://www.example.com/contact. We look forward to continuing our "
         "cooperation and remain at your disposal for any further information you may need.\n"
         "Yours sincerely\n" + kCompany[(i + 1) % 4] + "\n\n";
}

// Letters one after another up to at least `bytes`.
inline std::string mixed_letters(std::size_t bytes) {
  std::string out;
  // The extra 2048 bytes leave room for the last letter, which may carry the text past `bytes`, so
  // the string need not grow again.
  out.reserve(bytes + 2048);
  // The loop stops at the first letter that reaches `bytes`, so the result may run past it by up
  // to one letter; `bytes` of 0 returns an empty string.
  for (std::size_t i = 0; out.size() < bytes; ++i) out += mixed_letter(i);
  return out;
}

}  // namespace veskor::bench
