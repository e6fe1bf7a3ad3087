#pragma once
// One running instance per user session and per data directory: every
// process takes an exclusive lock on a file in the data directory, with or
// without a session bus, and the first process owns a name on the session
// bus. A later launch that finds the lock held, or the name owned, hands its
// arguments and working directory over the bus when it can and ends with
// status 0 before starting anything.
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
  // `lock_file`: the file every instance locks (none: the bus name alone).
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

  enum class Lock { Taken, HeldByAnother, Unavailable };
  Lock take_lock();
  // Asks the instance that owns the bus name to come forward, then ends.
  [[noreturn]] void hand_over_and_end(AppHandle& app, const std::string& object_path);
  [[noreturn]] void end_quietly(AppHandle& app);
};

}  // namespace velta
