#pragma once

// The gazetteer word lists as compiled into the program (the build generates
// their definitions from backend/data/gazetteer/). Each is UTF-8 text, one
// "<name>\t<mark>" entry per line.

#include <string_view>

namespace veskor::backend::detection::gazetteer {

std::string_view embedded_given_names();
std::string_view embedded_family_names();
std::string_view embedded_places();
std::string_view embedded_common_words();
// "<name>\t<f|m>": the sex a given name is borne by, where the sources agree.
std::string_view embedded_given_name_sex();
// "<form>\t<r|n>": the forms of German nouns, "r" for one that names a
// person's office or role ("Direktor", "Kollegin").
std::string_view embedded_german_nouns();

}  // namespace veskor::backend::detection::gazetteer
