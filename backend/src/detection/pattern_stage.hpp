#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "detection/detection.hpp"
#include "detection/kept_person.hpp"
#include "detection/overlap.hpp"

namespace veskor::backend::detection {

// Every finding of the built-in patterns in `text` (valid UTF-8), before
// overlaps are resolved. Dates are found before phone numbers, and a phone
// candidate that touches a date is dropped, so "12.03.2024" or "03/12/2024"
// never reads as a phone number.
std::vector<Candidate> find_pattern_candidates(std::string_view text);

// The same on `threads` threads (at least 1) instead of as many as the
// text's length is worth; the answer does not depend on it. `kept_people`
// are the names of people the user kept in the project's other documents:
// found here whole, and their family names alone.
std::vector<Candidate> find_pattern_candidates(std::string_view text, unsigned threads,
                                               const std::vector<KeptPerson>& kept_people = {});

// Turns resolved candidates (sorted by start) into detections with UTF-16
// offsets and the source "pattern".
std::vector<Detection> to_detections(std::string_view text, const std::vector<Candidate>& candidates);

// The whole "patterns" stage over one text: candidates, overlap resolution,
// detections in text order. Throws std::invalid_argument when the text is not
// valid UTF-8.
std::vector<Detection> run_pattern_stage(std::string_view text, const std::vector<KeptPerson>& kept_people = {});

}  // namespace veskor::backend::detection
