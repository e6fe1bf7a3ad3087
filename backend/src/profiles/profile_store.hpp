#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.hpp"

namespace veskor::backend::profiles {

// The detection setup a profile or preset stands for.
struct Setup {
  std::vector<std::string> pii_types;
  double threshold = 0.5;
  std::string detection_language = "both";
  std::string detection_depth = "thorough";
  bool public_authorities_are_pii = false;
};

// A saved detection profile: a setup plus the rules it enables.
struct Profile {
  std::string id;
  std::string name;
  Setup setup;
  std::vector<std::string> rule_ids;
};

// The Profile record: `id`, `name`, `pii_types`, `threshold`,
// `detection_language`, `detection_depth`, `public_authorities_are_pii`,
// `rule_ids`.
nlohmann::ordered_json to_json(const Profile& profile);

// Reads a setup from a body with `pii_types`, `threshold`,
// `detection_language`, `detection_depth` and `public_authorities_are_pii`;
// answers the setup, or the reason it is refused in `error`.
struct SetupCheck {
  std::optional<Setup> setup;
  std::string error;
};
SetupCheck setup_from_json(const nlohmann::json& body);

// A profile body as sent by the web interface: `name` (1 to 80 characters
// after trimming), the setup fields of setup_from_json() and `rule_ids`.
struct ProfileBody {
  std::string name;
  std::optional<Setup> setup;  // absent in a rename ({name} alone)
  std::vector<std::string> rule_ids;
};
struct ProfileBodyCheck {
  std::optional<ProfileBody> body;
  std::string error;
};
// `name_only` allows a body of just {name}.
ProfileBodyCheck profile_body_from_json(const nlohmann::json& body, bool name_only);

// The user's detection profiles, in the order they were saved. Safe for
// concurrent use.
class ProfileStore {
 public:
  explicit ProfileStore(storage::Database& database) : database_(database) {}

  std::vector<Profile> list();
  std::optional<Profile> get(std::string_view id);
  // Stores a profile under a new id; nothing when the name is taken.
  std::optional<Profile> add(std::string name, Setup setup, std::vector<std::string> rule_ids);

  enum class Change { Done, NotFound, NameTaken };
  // Gives a profile a new name, and a new setup and rules when `setup` is set.
  Change update(std::string_view id, const std::string& name, const std::optional<Setup>& setup,
                const std::vector<std::string>& rule_ids);
  bool remove(std::string_view id);

 private:
  storage::Database& database_;
};

}  // namespace veskor::backend::profiles
