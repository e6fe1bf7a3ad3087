#pragma once

// Street-shaped findings that name no postal address: a road of the road
// network by its class and number ("Bundesstraße 27", "Landstraße 12"), a
// path by its use ("Wanderweg 12", "Radweg 3"), a common noun that ends like a
// street ("Arbeitsplatz 4", "Lösungsweg 2", "Platz 3"), or an English word in
// "-ing" whose end reads as "ring" ("Microengineering 2"): a word with a
// number that counts a road, a place, a part or a chapter.

#include <string_view>

#include "detection/pcre_regex.hpp"

namespace veskor::backend::detection {

// Whether the street finding at `street` is one of these, named by one word
// alone (an adjective before it makes a street's name: "Frankfurter
// Landstraße 2"), with no postcode after it: "Landstraße 12, 61348 Bad
// Homburg" is an address.
bool names_no_postal_address(std::string_view text, ByteSpan street);

}  // namespace veskor::backend::detection
