#pragma once

// Names written family name first: "Nguyen Van An", "Tran Thi Mai", "Wang
// Xiuying", "Park Ji-hoon", "Kovács Gábor". The family name is one of the
// frequent Vietnamese, Chinese (pinyin), Korean, Japanese or Hungarian family names;
// what follows must have the shape of that language's given names.

#include <string_view>
#include <vector>

namespace veskor::backend::detection::gazetteer {

// Whether `words` (the words of one name, as written) read family name first;
// the first word is then the family name.
bool reads_family_first(const std::vector<std::string_view>& words);

// Whether `word` is a frequent family name of Vietnam, China, Korea, Japan or Hungary.
bool is_family_first_surname(std::string_view word);

}  // namespace veskor::backend::detection::gazetteer
