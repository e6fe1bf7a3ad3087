#pragma once
// The plug-ins of the application's services, each registered by name so that
// start-up keeps its fixed plug-in order: native dialogs, the clipboard, the
// system opener, the updater and the file-system scope.
#include <memory>
#include <vector>

#include "velta/app.hpp"
#include "velta/plugins/clipboard_plugin.hpp"
#include "velta/plugins/dialog_plugin.hpp"
#include "velta/plugins/fs_scope.hpp"
#include "velta/plugins/opener_plugin.hpp"
#include "velta/plugins/updater.hpp"

namespace velta {

class NamedPlugin : public Plugin {
 public:
  explicit NamedPlugin(std::string name) : name_(std::move(name)) {}
  std::string name() const override { return name_; }

 private:
  std::string name_;
};

inline std::shared_ptr<Plugin> dialog_plugin() { return std::make_shared<DialogPlugin>(); }
inline std::shared_ptr<Plugin> clipboard_plugin() { return std::make_shared<ClipboardPlugin>(); }
inline std::shared_ptr<Plugin> opener_plugin() { return std::make_shared<OpenerPlugin>(); }
inline std::shared_ptr<Plugin> updater_plugin() { return std::make_shared<UpdaterPlugin>(); }
inline std::shared_ptr<Plugin> fs_plugin() { return std::make_shared<FsPlugin>(); }

// The plug-ins the application was built with, in registration order.
std::vector<std::shared_ptr<Plugin>> registered_plugins(const AppHandle& app);

// The first registered plug-in of type P, or null.
template <class P>
std::shared_ptr<P> find_plugin(const AppHandle& app) {
  for (auto& plugin : registered_plugins(app))
    if (auto typed = std::dynamic_pointer_cast<P>(plugin)) return typed;
  return nullptr;
}

}  // namespace velta
