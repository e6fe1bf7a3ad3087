#pragma once

// The words before a number that name it a code of a thing or a place in a
// document rather than a person's number: an order, invoice, article,
// product, model, catalogue, spare part, voucher, card, key or serial number,
// a page or a table, or a phone number ("Modellnummer 219-55-4032",
// "Artikelnummer des Hilfsmittels: 219-55-4032", "gift card 536-22-1984",
// "Bonus-Schlüssel NE482913D", "S. 123-45-6789"). German compounds count by
// their last part ("Geschenkkarte", "Katalog-Nr.", "Ersatzteilnummer").

#include <string_view>

#include "detection/pcre_regex.hpp"

namespace veskor::backend::detection {

// Whether the words right before `number` in `text` name it such a code: the
// nearest word of the clause that names a kind of number, with a number word
// ("Nr.", "No.", "#", "number") and an attribute ("des Hilfsmittels", "of the
// item") allowed after it, is one of these and no personal number's own cue
// ("social security card", "Sozialversicherungskarte"). A bare "Nr." or
// "No." right before the number ("Nr. 219-55-4032") names a reference too.
bool named_as_reference(std::string_view text, ByteSpan number);

}  // namespace veskor::backend::detection
