#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "settings/settings_record.hpp"
#include "storage/database.hpp"

namespace veskor::backend::settings {

// The stored values of the writable settings, one row per key holding the
// value as JSON text. Keys never stored have no row.
class SettingsStore {
 public:
  explicit SettingsStore(storage::Database& database) : database_(database) {}

  // Every stored value; rows whose text is not JSON are left out.
  StoredSettings load() const;

  void store(std::string_view key, const nlohmann::json& value);

 private:
  storage::Database& database_;
};

}  // namespace veskor::backend::settings
