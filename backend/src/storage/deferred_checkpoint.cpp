/*
 * Marks the current thread as deferring checkpoints; each object saves the earlier flag and
 * restores it, so nested scopes unwind correctly.
 */
#include "storage/deferred_checkpoint.hpp"

namespace veskor::backend::storage {
namespace {

thread_local bool deferred_on_this_thread = false;

}  // namespace

DeferredCheckpoint::DeferredCheckpoint() : was_active_(deferred_on_this_thread) {
  deferred_on_this_thread = true;
}

DeferredCheckpoint::~DeferredCheckpoint() { deferred_on_this_thread = was_active_; }

bool DeferredCheckpoint::active() { return deferred_on_this_thread; }

}  // namespace veskor::backend::storage
