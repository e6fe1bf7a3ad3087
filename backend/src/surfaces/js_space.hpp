#pragma once

namespace veskor::backend::surfaces {

// Whether a character is one JavaScript's `\s` matches: white space and line
// terminators. The web page splits surfaces at these, so the service does too.
bool is_js_space(char32_t c);

}  // namespace veskor::backend::surfaces
