#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veskor::backend::anonymization {

// A person's name as written, split into its parts (folded to lower case):
// the family name and the given names, some of which may be initials.
// Salutations and titles ("Herr", "Mrs.", "Dr.", "Mag.") are left out;
// "Allison, Timothy B." and "Nguyen Van An" are read family name first. The
// sex is that of the first given name the name lists know as one sex's.
struct PersonName {
  std::string family;
  std::vector<std::string> given;  // initials as the letter alone
  bool whole = false;              // at least one given name written out
  char sex = 0;                    // 'f' or 'm' when the given names tell, else 0
};

std::optional<PersonName> parse_person_name(std::string_view surface);

// The sex of the salutation written in the name found in `text` at [begin,
// end) or just before it, past titles ("Frau Dr. Quast"): 'f', 'm' or 0.
char salutation_sex(std::string_view text, std::size_t begin, std::size_t end);

// The people of a project by their whole names, to give every mention of one
// person the same entity: "Herr Schröder", "M. Schröder" and "Schröder" are
// "Maximilian Schröder" when he is the only Schröder known by a whole name
// with that initial, and "Schröder, Maximilian" is him too; a given name
// alone ("Hallo Maximilian,") is him when he is the only one who bears it.
// Initials written together or apart are one form: without a whole name,
// "B. R. Donald" is the "B.R. Donald" met first.
// "Mx" names no sex: a mention with it is never a person whose given name
// tells one. With two people
// of one family name, the salutation decides where the given names tell
// their sexes ("Frau Schröder" is Maria, "Herr Schröder" Klaus); a mention
// that still fits both stays an entity of its own.
class PersonIdentities {
 public:
  // A name found or kept in the mapping: whole names are remembered, and the
  // first surface of each form of initials and family name.
  void add_known(std::string_view surface);

  // A name found in `text` at [begin, end): remembered like add_known, and the
  // salutation written with it ("Frau Schröder", "Mr. Dr. Allison") counts
  // for its family name.
  void add_mention(std::string_view text, std::size_t begin, std::size_t end);

  // The surface of the whole name `surface` stands for, when it names exactly
  // one known person under another surface.
  std::optional<std::string> whole_name_of(std::string_view surface) const;
  // The same for the name found in `text` at [begin, end), with the
  // salutation written with it or before it ("Frau Schröder").
  std::optional<std::string> whole_name_of(std::string_view text, std::size_t begin, std::size_t end) const;

 private:
  void remember(std::string_view surface, const PersonName& name);
  // "Hallo Almut,": the surface of the one known person whose first given
  // name is `given` (folded).
  std::optional<std::string> bearer_of_given_name(const std::string& given) const;
  std::optional<std::string> whole_name_of(std::string_view surface, char salutation) const;
  std::optional<std::string> whole_name_of(std::string_view surface, const PersonName& name, char salutation) const;

  struct Known {
    std::string surface;
    PersonName name;
  };
  // The whole names by family name, each family's in the order they came.
  std::unordered_map<std::string, std::vector<Known>> known_;
  // The salutation each family name was met with: 'm' for a man, 'f' for a
  // woman, 'b' for both, which makes at least two people of that name, so
  // the family name alone is none of them.
  std::unordered_map<std::string, char> salutations_;
  // Names without a given name written out, by their initials and family
  // name: the surface met first, which the other spacings of the initials
  // stand for ("B. R. Donald" is "B.R. Donald").
  std::unordered_map<std::string, std::string> initials_;
};

}  // namespace veskor::backend::anonymization
