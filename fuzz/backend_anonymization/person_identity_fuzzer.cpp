// Fuzzes the reading of people's names from marked surfaces (any text a user
// or the detector marks as a person). Each line of the input is a surface;
// the first half are the known names, found in the input where they stand
// (so the words before them may be salutations), the second the mentions. A mention
// resolves only to a surface that was added, read alone or where it stands
// in the input, and every name read has a family name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "anonymization/person_identity.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::vector<std::size_t> starts;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(begin, end - begin));
    starts.push_back(begin);
    begin = end + 1;
  }
  using veskor::backend::anonymization::parse_person_name;
  veskor::backend::anonymization::PersonIdentities people;
  const std::size_t known = lines.size() / 2;
  for (std::size_t i = 0; i < known; ++i) people.add_mention(text, starts[i], starts[i] + lines[i].size());
  auto added = [&](const std::string& whole) {
    for (std::size_t i = 0; i < known; ++i) {
      if (lines[i] == whole) return true;
    }
    return false;
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (const auto name = parse_person_name(line); name && name->family.empty()) std::abort();
    if (const auto whole = people.whole_name_of(line); whole && !added(*whole)) std::abort();
    // The same mention where it stands, with the salutation before it.
    if (const auto whole = people.whole_name_of(text, starts[i], starts[i] + line.size()); whole && !added(*whole)) {
      std::abort();
    }
  }
  return 0;
}
