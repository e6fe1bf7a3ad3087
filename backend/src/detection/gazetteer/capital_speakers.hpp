#pragma once

// The speakers of minutes and transcripts written in capitals at the start
// of their line, before a colon: a name of the lists ("HOLLINGWORTH: Wir
// beginnen."), one of two names joined by a hyphen ("ASHWORTH-BYRNE:"), or
// any name after a title in capitals ("MS ADEYEMI:", "MR HOLLOWAY:"); no
// common word or noun ("NOTE:", "ANLAGE:") and no label of a field ("IBAN:",
// "NINO:"), whatever name the lists know with its letters.

#include <optional>
#include <string_view>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"
#include "detection/overlap.hpp"

namespace veskor::backend::detection::gazetteer {

std::optional<Candidate> capital_speaker_at(std::string_view text, const NameLists& lists, const Word& first);

}  // namespace veskor::backend::detection::gazetteer
