#pragma once

#include <string>
#include <string_view>

// The names a font program carries inside it, which a viewer shows in a
// document's font list and any tool reads: a TrueType or OpenType font's
// name table (every record: family, full name, copyright, designer ...), a
// CFF font's name and its strings (notice, copyright, full and family
// name), a Type 1 font's clear-text part (/FontName, /Notice, /FullName).
namespace veskor::backend::exporting {

// Those names, one a line. A program of no format read here is given as
// it stands, so nothing in it goes unread.
std::string font_program_names(std::string_view program);

}  // namespace veskor::backend::exporting
