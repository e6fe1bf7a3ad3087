#pragma once
// Opens a URL or a path with the desktop's default handler through the system
// launcher chain (xdg-open, then gio, gnome-open, kde-open). The launcher is
// started with an argument vector, never through a shell, and is not waited
// for.
#include <string>
#include <vector>

#include "velta/app.hpp"

namespace velta {

class Opener {
 public:
  virtual ~Opener() = default;
  // False when no launcher of the chain could be started.
  virtual bool open(const std::string& target) = 0;
};

// The launchers tried in turn; each entry is the program and its leading
// arguments, the target follows them.
const std::vector<std::vector<std::string>>& launcher_chain();

// The "opener" plug-in.
class OpenerPlugin : public Plugin, public Opener {
 public:
  std::string name() const override { return "opener"; }
  bool open(const std::string& target) override;
};

}  // namespace velta
