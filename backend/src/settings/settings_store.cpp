/*
 * Reads and writes the settings table. Each call holds a database Session, so it has the shared
 * connection to itself until it returns.
 */
#include "settings/settings_store.hpp"

namespace veskor::backend::settings {

StoredSettings SettingsStore::load() const {
  auto session = database_.session();
  storage::Statement query = session.connection().prepare("SELECT key, value_json FROM settings");
  StoredSettings values;
  while (query.step()) {
    // Parsing without exceptions yields a discarded value for bad text, so one broken row is
    // skipped instead of failing the whole load.
    nlohmann::json value = nlohmann::json::parse(query.column_text(1), nullptr, false);
    if (!value.is_discarded()) values[query.column_text(0)] = std::move(value);
  }
  return values;
}

void SettingsStore::store(std::string_view key, const nlohmann::json& value) {
  auto session = database_.session();
  session.connection()
      .prepare(
          "INSERT INTO settings (key, value_json) VALUES (?1, ?2) "
          "ON CONFLICT (key) DO UPDATE SET value_json = excluded.value_json")
      .bind(1, key)
      .bind(2, value.dump())
      .run();
}

}  // namespace veskor::backend::settings
