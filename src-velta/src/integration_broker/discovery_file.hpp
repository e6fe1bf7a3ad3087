// The discovery file `integration.json` in the data directory, where outside
// tools find the backend's port, the broker's port and the token.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "velta/app.hpp"

namespace veskor {

struct DiscoveryFile {
  std::string app_version;
  std::uint16_t backend_port = 0;
  std::uint16_t broker_port = 0;
  std::string token;
};

// Seven lines: "{", the five members indented by two blanks, "}" without a
// final line feed.
std::string discovery_file_text(const DiscoveryFile& file);

std::filesystem::path discovery_file_path();

// Writes `text` as `dir`/integration.json without ever exposing a partial
// file or wider permission bits: a fresh 0600 file is created beside it
// (never following a link), written, synced and renamed over the old name,
// which also replaces a symbolic link planted there. Creates `dir` first.
// Answers nothing on success, else the error text.
std::optional<std::string> publish_discovery_file(const std::filesystem::path& dir, const std::string& text);

// Writes the file from the application's state: the token and broker port
// of `IntegrationHost`, the backend port of `ManagedOrigin`.
std::optional<std::string> write_discovery_file(velta::AppHandle& app);

}  // namespace veskor
