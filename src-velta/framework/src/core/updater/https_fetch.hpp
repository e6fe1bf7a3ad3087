#pragma once
// One GET over https with libcurl, following redirects only to https
// addresses, with a size cap, handing each received chunk to a sink. The
// requests follow the proxy settings of the environment.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace velta::updater_detail {

struct FetchOptions {
  std::uint64_t max_bytes = 0;
  long total_timeout_seconds = 0;  // 0: none (the package download)
  std::optional<std::filesystem::path> extra_ca_file;
};

// Called once per response body chunk with the announced total; false aborts.
using ChunkSink = std::function<bool(std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total)>;

// Empty when the whole body was received with a 2xx status, else the reason.
std::optional<std::string> https_get(const std::string& url, const FetchOptions& options, const ChunkSink& sink);

}  // namespace velta::updater_detail
