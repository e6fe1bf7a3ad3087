#pragma once
// One running instance per user session: the first process owns a name on
// the session bus; a later launch hands its arguments and working directory
// to it and ends with status 0. Without the bus, an exclusive lock on a file
// stands in: a launch that finds it held ends with status 0 before starting
// anything.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "velta/app.hpp"

typedef struct _GDBusConnection GDBusConnection;

namespace velta {

class SingleInstancePlugin : public Plugin {
 public:
  using Callback = std::function<void(AppHandle&, std::vector<std::string> args, std::string cwd)>;
  // `lock_file`: the file locked when the session bus cannot be used.
  explicit SingleInstancePlugin(Callback on_second_instance, std::filesystem::path lock_file = {});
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
  std::filesystem::path lock_file_;
  int lock_fd_ = -1;

  // Takes the lock file, or ends this process when another holds it.
  void lock_or_end(AppHandle& app, const char* why);
};

}  // namespace velta
