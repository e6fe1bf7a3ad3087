// The system launcher chain: the first launcher that starts wins. Launchers
// run detached (GLib reaps them) with their standard input closed.
#include "velta/plugins/opener_plugin.hpp"

#include <glib.h>

namespace velta {

const std::vector<std::vector<std::string>>& launcher_chain() {
  static const std::vector<std::vector<std::string>> chain{
      {"xdg-open"}, {"gio", "open"}, {"gnome-open"}, {"kde-open"}};
  return chain;
}

bool OpenerPlugin::open(const std::string& target) {
  for (const auto& launcher : launcher_chain()) {
    std::vector<std::string> args = launcher;
    args.push_back(target);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GError* error = nullptr;
    const gboolean started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                                           nullptr, &error);
    g_clear_error(&error);
    if (started) return true;
  }
  return false;
}

}  // namespace velta
