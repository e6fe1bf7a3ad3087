/*
 * Keeps one process-wide CrashHooks, created on first use, replaced whole by set_crash_hooks and
 * read through crash_hooks.
 */
#include "lib/crash_hooks.hpp"

#include <utility>

namespace veskor {

namespace {

CrashHooks& installed() {
  static CrashHooks hooks;
  return hooks;
}

}  // namespace

void set_crash_hooks(CrashHooks hooks) { installed() = std::move(hooks); }

const CrashHooks& crash_hooks() { return installed(); }

}  // namespace veskor
