#pragma once

// The anchors of the number patterns that begin with a cue phrase ("social
// security", "passport no.", "routing number", "phone", ...): the hit is where
// such a phrase may begin, a word's first letter followed by one of the
// phrase's first letters, in either case; the match begins at the hit. The
// scan allows for the letters PCRE2 takes as the same letter in another case
// ("ſ" for s, the Kelvin sign for k, "Ü" for ü), so it finds every match.

#include "detection/anchored_search.hpp"

namespace veskor::backend::detection {

extern const MatchAnchor kSocialSecurityCueAnchor;   // "social security", "SSN", "SS no."
extern const MatchAnchor kNationalInsuranceCueAnchor;  // "national insurance", "NI no.", "NINO"
extern const MatchAnchor kInsuranceNumberCueAnchor;  // "Versicherungsnummer", "SV-Nr.", "RVNR", ...
extern const MatchAnchor kDocumentCueAnchor;         // "Ausweisnummer", "Reisepass", "passport", "ID card", ...
extern const MatchAnchor kLicenceCueAnchor;          // "driver's licence", "Führerschein", "DL#", ...
extern const MatchAnchor kGermanAccountCueAnchor;    // "Kontonummer", "Kto.-Nr.", ...
extern const MatchAnchor kEnglishAccountCueAnchor;   // "bank account", "acct. no.", "A/C No.", ...
extern const MatchAnchor kRoutingCueAnchor;          // "routing number", "ABA", "RTN", "transit number"
extern const MatchAnchor kSortCodeCueAnchor;         // "sort code"
extern const MatchAnchor kPhoneCueAnchor;            // "phone", "tel.", "call", "contact", "erreichbar", ...

}  // namespace veskor::backend::detection
