#pragma once
// One running instance per user session: the first process owns a name on
// the session bus; a later launch hands its arguments and working directory
// to it and ends with status 0.
#include <functional>
#include <string>
#include <vector>

#include "velta/app.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace velta {

class SingleInstancePlugin : public Plugin {
 public:
  using Callback = std::function<void(AppHandle&, std::vector<std::string> args, std::string cwd)>;
  explicit SingleInstancePlugin(Callback on_second_instance);
  ~SingleInstancePlugin() override;

  std::string name() const override { return "single-instance"; }
  void initialize(AppHandle& app) override;
  void on_exit(AppHandle& app) override;

  // The bus name derived from the application identifier.
  static std::string bus_name(const std::string& identifier);

 private:
  Callback callback_;
  GDBusConnection* bus_ = nullptr;
  unsigned registration_ = 0;
  std::string name_;
  std::shared_ptr<AppCore> core_;
};

}  // namespace velta
