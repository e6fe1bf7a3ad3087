#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batches/batch_store.hpp"

namespace veskor::backend::batches {

// What a batch may ask of the machine before anything is uploaded.
struct PreflightLimits {
  std::uint64_t max_file_bytes = 0;  // the largest file an upload accepts
  // Room kept free on the data directory's file system beyond what the
  // batch's documents take (each is stored as its original and its text).
  std::uint64_t reserve_bytes = 64ull * 1024 * 1024;
};

// Why a batch is refused before it starts: `reason` is "file_too_large" or
// "insufficient_space"; `context` carries the figures.
struct PreflightRefusal {
  std::string reason;
  std::string detail;
  nlohmann::ordered_json context;
};

// Free bytes for an unprivileged writer on the file system of `dir`
// (statvfs), or nothing when it cannot be asked.
std::optional<std::uint64_t> free_bytes_of(const std::filesystem::path& dir);

// The check of a batch's files against the limits and the free room.
std::optional<PreflightRefusal> preflight(const std::vector<NewItem>& items, std::optional<std::uint64_t> free_bytes,
                                          const PreflightLimits& limits);

}  // namespace veskor::backend::batches
