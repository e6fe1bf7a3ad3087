#pragma once
// Plug-ins whose services the host fills in as it grows: native dialogs, the
// clipboard, the system opener, the updater and the file-system scope. Each is
// registered by name so that start-up keeps its fixed plug-in order.
#include "velta/app.hpp"

namespace velta {

class NamedPlugin : public Plugin {
 public:
  explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }

 private:
  std::string name_;
};

inline std::shared_ptr<Plugin> dialog_plugin() { return std::make_shared<NamedPlugin>("dialog"); }
inline std::shared_ptr<Plugin> clipboard_plugin() { return std::make_shared<NamedPlugin>("clipboard-manager"); }
inline std::shared_ptr<Plugin> opener_plugin() { return std::make_shared<NamedPlugin>("opener"); }
inline std::shared_ptr<Plugin> updater_plugin() { return std::make_shared<NamedPlugin>("updater"); }
inline std::shared_ptr<Plugin> fs_plugin() { return std::make_shared<NamedPlugin>("fs"); }

}  // namespace velta
