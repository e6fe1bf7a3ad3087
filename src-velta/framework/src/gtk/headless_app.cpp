#include "velta/headless_app.hpp"

#include <thread>

#include "app_core.hpp"

namespace velta {

HeadlessApp::HeadlessApp(std::shared_ptr<StateRegistry> registry, unsigned blocking_threads)
    : core_(std::make_shared<AppCore>()) {
  core_->registry = std::move(registry);
  core_->main_thread = std::this_thread::get_id();
  core_->pool = std::make_unique<TaskPool>(blocking_threads);
}

HeadlessApp::~HeadlessApp() {
  // Tasks hold handles to the core; once the pool is drained ours is the last.
  core_->pool->shutdown();
}

}  // namespace velta
