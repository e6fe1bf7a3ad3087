#pragma once

// The speakers of minutes and transcripts written in capitals at the start
// of their line, before a colon ("HOLLINGWORTH: Wir beginnen."): a name of
// the lists, no common word or noun ("NOTE:", "ANLAGE:").

#include <optional>
#include <string_view>

#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"
#include "detection/overlap.hpp"

namespace veskor::backend::detection::gazetteer {

std::optional<Candidate> capital_speaker_at(std::string_view text, const NameLists& lists, const Word& first);

}  // namespace veskor::backend::detection::gazetteer
