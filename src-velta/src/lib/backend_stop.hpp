#pragma once
#include <filesystem>

#include "velta/app.hpp"

namespace veskor {

// `backend.pid` in the data directory.
std::filesystem::path backend_pid_path();

// Takes the backend child out of its slot, kills and reaps it, and always
// removes the pid file. The backend is gone when this returns.
void stop_backend(velta::AppHandle& app);

// Removes `integration.json` from the data directory; every error is ignored.
void remove_discovery_file();

}  // namespace veskor
