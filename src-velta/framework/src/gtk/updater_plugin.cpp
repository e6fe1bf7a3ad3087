// The updater plug-in's hold on the application: its settings from the
// configuration and the running version, read once when it initialises.
#include "velta/plugins/updater.hpp"

namespace velta {

void UpdaterPlugin::initialize(AppHandle& app) {
  const auto& config = app.context().config;
  if (auto it = config.plugins.find("updater"); it != config.plugins.end()) config_ = it->second;
  current_version_ = config.version.value_or(app.package_version());
}

std::variant<UpdaterBuilder, std::string> UpdaterPlugin::updater_builder() const {
  if (!config_ || !config_->is_object()) return std::string("the updater is not configured");
  UpdaterSettings settings;
  settings.current_version = current_version_;
  if (auto endpoints = config_->find("endpoints"); endpoints != config_->end() && endpoints->is_array())
    for (const auto& endpoint : *endpoints)
      if (endpoint.is_string()) settings.endpoints.push_back(endpoint.get<std::string>());
  if (auto pubkey = config_->find("pubkey"); pubkey != config_->end() && pubkey->is_string())
    settings.pubkey = pubkey->get<std::string>();
  return UpdaterBuilder(std::move(settings));
}

}  // namespace velta
