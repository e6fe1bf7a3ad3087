#pragma once

// German common nouns that make up the title of a document or a note
// ("Meldung Krankenkasse", "Antrag Bank", "Kündigung Krankenkasse"): nouns of
// an action or a state by their ending ("-ung", "-heit", "-keit", "-schaft",
// "-ität"), and the names of documents and requests. No name of a firm or an
// authority is made of them and a name-ending word alone.

#include <string_view>

namespace veskor::backend::detection {

bool is_title_noun(std::string_view word);

}  // namespace veskor::backend::detection
