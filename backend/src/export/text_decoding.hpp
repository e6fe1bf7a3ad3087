#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The encodings a value may hide in inside a file's strings and streams,
// undone so the search for values reads them as a person would, and done
// again where a rewritten text goes back in its own encoding.
namespace veskor::backend::exporting {

enum class Utf16Order { BigEndian, LittleEndian };

// How a text is written in UTF-16: by its byte order mark, or, without one,
// by a text of mostly ASCII with every other byte zero; nothing otherwise.
std::optional<Utf16Order> utf16_order(std::string_view bytes);

// UTF-16 as UTF-8 (a byte order mark left out, a broken surrogate as U+FFFD,
// a unit 0 as a line break); and UTF-8 as UTF-16, with a byte order mark when asked.
std::string utf16_to_utf8(std::string_view bytes, Utf16Order order);
std::string utf8_to_utf16(std::string_view text, Utf16Order order, bool byte_order_mark);

// XML character references to characters that are no markup ("&#115;",
// "&#x73;") written as the characters; "&#60;" and the like stay.
std::optional<std::string> character_references_resolved(std::string_view xml);

// The text without the characters that take no room and show nothing, as a
// reader sees it: format characters (zero-width space and joiners, word
// joiner, bidi marks, embeddings and isolates, a byte order mark inside text,
// soft hyphens, tag characters), variation selectors, the combining grapheme
// joiner, stray escapes, and the language escapes of a PDF text string (ESC
// "de" ESC, ESC "deDE" ESC; in a UTF-16 string read as UTF-8 each pair of
// letters is one character, U+6465 for "de"). Nothing when the text holds
// none of them.
std::optional<std::string> without_invisible_characters(std::string_view text);

// The text with its markup taken out as a reader of the rendered text sees
// it: tags, comments and processing instructions removed, CDATA brackets
// dropped around their content. A run of markup between two letters or
// digits joins them ("Bren<!-- -->necke", "<span>Bren</span><span>necke</span>"
// read "Brennecke"); elsewhere it stands for a space. Nothing when the text
// holds no closing tag, comment or CDATA section (a PDF dictionary's "<<" is
// no markup).
std::optional<std::string> without_markup(std::string_view text);

// The text with only the markup that is no structure taken out: comments
// removed and CDATA markers dropped around their content, tags kept as they
// stand, nothing put in their place; for a rewrite that goes back into the
// markup. Nothing when the text holds neither.
std::optional<std::string> without_comments_and_cdata_markers(std::string_view text);

// The text as a reader sees it: without invisible characters, and then
// without markup (all of it with `tags`, else only comments and CDATA
// markers). Nothing when neither changes it.
std::optional<std::string> without_unseen(std::string_view text, bool tags = true);

// The text as each of the encodings it may be written in reads, beside the
// text itself: UTF-16 (big or little endian, with or without a byte order
// mark, and a string of it inside other text after its mark), RTF escapes
// ("\'73", "\u115?"), PDF name escapes ("#73"), percent escapes ("%73", "+"
// for a space) and XML character references and the predefined entities
// ("&#115;", "&amp;"); one after another, so a UTF-16 text with references
// reads whole; and each of those forms also without invisible characters and
// without markup (above). Only forms that differ from the text.
std::vector<std::string> decoded_forms(std::string_view text);

}  // namespace veskor::backend::exporting
