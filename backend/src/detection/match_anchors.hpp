#pragma once

// The anchors of the costly built-in expressions (see anchored_search.hpp):
// plain scans for what each match must hold, and walks back from there over
// the characters the expression allows before it. Bytes beyond ASCII count as
// letters in a walk, so it goes at least as far back as the expression could.

#include <span>
#include <string_view>

#include "detection/anchored_search.hpp"

namespace veskor::backend::detection {

// An e-mail address holds an "@"; before it, its local part.
extern const MatchAnchor kEmailAnchor;

// An IPv6 address holds a colon; before it, hex digits and colons.
extern const MatchAnchor kIpv6Anchor;

// A street holds its type word ("straße", "Weg", ...) with blanks and a digit
// after it; the hit is the first blank. Before it: letters, dots and hyphens
// with at most two blanks between them.
extern const MatchAnchor kStreetAnchor;

// The street type words, as they end a street's name; the street expression
// is built from the same list, so the anchor finds every street it matches.
std::span<const std::string_view> street_type_words();

// An English street with its house number after it ("Prince Albert Road
// 12") holds its type word, a word of its own, with blanks and a digit after
// it; the hit is the first blank. Before it: at most four words of its name
// apart by blanks.
extern const MatchAnchor kEnglishStreetAnchor;

// Those English street types; the expression is built from the same list.
std::span<const std::string_view> english_street_type_words();

// An organisation holds a blank before a legal-form word ("GmbH", "Ltd",
// "e. V.", "University", ...); the hit is that blank. Before it: at most seven
// words of letters, digits and punctuation inside names, apart by blanks or "&".
extern const MatchAnchor kOrganisationAnchor;

// A firm named after its partners holds "&", "and" or "und" between spaces,
// after a name's last letter and before its last partner's capital ("Hill,
// Smith and Jones", "Müller & Partner"); the hit is the space before that
// word. Before it: at most four names and a salutation or title, apart by
// blanks and commas.
extern const MatchAnchor kPartnerFirmAnchor;

// The endings of an organisation's name that are ordinary words too ("Group",
// "Bank", "Krankenkasse"); the organisation expression takes them from here.
std::span<const std::string_view> name_ending_words();

}  // namespace veskor::backend::detection
