#pragma once
// An application without a display, windows or event loop, for driving host
// code in tests: managed state comes from the given registry, blocking tasks
// run on a pool of their own, and the thread that made the application counts
// as its main thread. Window lookups find nothing.
#include <memory>

#include "velta/app.hpp"
#include "velta/state.hpp"

namespace velta {

class HeadlessApp {
 public:
  explicit HeadlessApp(std::shared_ptr<StateRegistry> registry, unsigned blocking_threads = 2);
  // Lets the queued blocking tasks finish and joins the pool's threads.
  ~HeadlessApp();
  HeadlessApp(const HeadlessApp&) = delete;
  HeadlessApp& operator=(const HeadlessApp&) = delete;

  AppHandle handle() const { return AppHandle(core_); }

 private:
  std::shared_ptr<AppCore> core_;
};

}  // namespace velta
