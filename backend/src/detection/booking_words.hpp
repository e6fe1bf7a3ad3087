#pragma once

// Ledger accounts of the bookkeeping: "Konto 410000 (Materialaufwand)",
// "Buchung auf Konto 84000", "posted to account 40010 in the ledger". A
// number after the bare word "Konto" or "account" on a line that speaks of
// booking (expenses, revenue, debit and credit sides, a chart of accounts)
// is the ledger's account, whatever its length, and no bank account.

#include <string_view>

#include "detection/pcre_regex.hpp"

namespace veskor::backend::detection {

// Whether the line around `number` (the words before its cue and after it)
// holds a booking word.
bool in_booking_context(std::string_view text, ByteSpan number);

}  // namespace veskor::backend::detection
