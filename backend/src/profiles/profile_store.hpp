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

// The user's detection profiles, in the order they were saved. Safe for
// concurrent use.
class ProfileStore {
 public:
  explicit ProfileStore(storage::Database& database) : database_(database) {}

  std::vector<Profile> list();
  std::optional<Profile> get(std::string_view id);
  // Stores a profile under a new id; nothing when the name is taken.
  std::optional<Profile> add(std::string name, Setup setup, std::vector<std::string> rule_ids);

 private:
  storage::Database& database_;
};

}  // namespace veskor::backend::profiles
