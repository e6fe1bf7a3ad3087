#pragma once

#include <string>
#include <string_view>

namespace veskor::backend::extraction {

// The readable text of an HTML body: tags dropped, scripts, styles and the
// head left out, block elements and <br> as line breaks, table cells as tabs,
// character references decoded (looking at most a few characters ahead), and
// a link's target in parentheses after its text unless the text says it.
std::string html_to_text(std::string_view html);

}  // namespace veskor::backend::extraction
