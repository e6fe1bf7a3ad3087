#pragma once
#include <filesystem>

#include "lib/app_state.hpp"
#include "velta/app.hpp"

namespace veskor {

// `backend.pid` in the data directory.
std::filesystem::path backend_pid_path();

// Takes the backend child out of its slot, kills and reaps it, and always
// removes the pid file. The backend is gone when this returns. Callable
// from any thread; never fails.
void stop_backend(velta::AppHandle& app);

// stop_backend for a given slot (none when unregistered) and pid file. Holds
// the slot's lock for the whole kill and collection; a poisoned lock leaves
// the child alone.
void stop_sidecar_child(SidecarChild* child, const std::filesystem::path& pid_file);

// Removes `integration.json` from the data directory; every error is ignored.
void remove_discovery_file();

}  // namespace veskor
