// Printing of OptionalText (test messages, logs).
#include "detection/optional_text.hpp"

#include <ostream>

namespace veskor::backend::detection {

std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
  return text ? out << *text : out << "(none)";
}

}  // namespace veskor::backend::detection
