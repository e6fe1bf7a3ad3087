#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veskor::backend::extraction {

// What RTF's control words mean for the text, shared by the text reader and
// the export's source map so that both read a document the same way.

// One control word or control symbol of RTF source.
struct RtfControl {
  std::string word;  // empty for a control symbol
  char symbol = 0;
  bool has_param = false;
  long param = 0;          // for the symbol \'hh: the byte
  bool delimited = false;  // a space ended the word (and belongs to it)
};

// Reads the control that starts with the backslash at `in[pos]` and moves
// `pos` past it, and past the data of \binN. False when the source ends
// inside it or \'hh is no hexadecimal byte.
bool read_rtf_control(std::string_view in, std::size_t& pos, RtfControl& out);

// Whether a group that starts with control word `word` is a destination whose
// text does not show (font table, document info, field instructions, ...).
bool is_hidden_destination(std::string_view word);

// Bytes writers leave after the document's closing brace: line breaks,
// spaces and NUL padding.
inline bool is_trailing_filler(char c) { return c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '\0'; }

// Whether a group that starts with `word` inside the document information
// (\info) holds one of its text fields (\title, \author, \company, ...),
// which are read after the body as office documents' properties are.
bool is_info_text_field(std::string_view word);

// Whether such a field names a person who wrote or saved the document
// (\author, \operator); exports empty them.
bool is_info_author_field(std::string_view word);

// Whether a code page ("CP932", ...) writes a character in one or two bytes;
// every other page writes one byte a character.
bool is_double_byte_codepage(std::string_view page);

// The code page ("CP1252", ...) of a font's \fcharsetN; empty when unknown.
std::string codepage_of_charset(int charset);

// The code page of \ansicpgN (N > 0) by the name the converter knows it:
// "CP1252"; the EBCDIC pages written with three digits ("CP037") or, among
// Windows' numbers from 20000, by their IBM number (20273: "IBM273").
std::string codepage_of_ansicpg(long number);

}  // namespace veskor::backend::extraction
