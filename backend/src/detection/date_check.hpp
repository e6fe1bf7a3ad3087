#pragma once

#include <string_view>

namespace veskor::backend::detection {

// Confidence for a date candidate of the date patterns (0 when the day,
// month and year do not form a real date). Numeric forms: D.M.Y, Y-M-D and
// D/M/Y or M/D/Y (either reading may hold); named forms: a German or English
// month name with a day and/or a year.
double date_confidence(std::string_view candidate);

}  // namespace veskor::backend::detection
