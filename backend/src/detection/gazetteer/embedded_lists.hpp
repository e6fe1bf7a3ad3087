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

}  // namespace veskor::backend::detection::gazetteer
