#pragma once

#include <optional>
#include <string>
#include <string_view>

// What can stand inside a value in a PDF's text without a reader seeing it:
// invisible and format characters (zero-width spaces and joiners, soft
// hyphens, bidi marks and isolates, the word joiner, a byte order mark),
// the language escapes of a UTF-16 text string (ESC "de" ESC), and markup
// between letters in metadata and rich text (XML comments, CDATA markers,
// tags). Taken out, "Zimt<!-- -->schnecke", "<span>Zimt</span><span>schnecke</span>"
// and "Zimt\u200Bschnecke" read as the name they show.
namespace veskor::backend::exporting {

// The UTF-8 text with all of that taken out; nothing when it holds none of
// it. Tags are taken out only where the text holds markup (a closing or
// empty tag), and only with `tags` (a rewrite keeps them: they are the
// markup's structure, comments and CDATA markers are not).
std::optional<std::string> without_hidden_marks(std::string_view text, bool tags = true);

}  // namespace veskor::backend::exporting
