/*
 * Checks a batch before anything is uploaded. Each file's size is compared against the per-file
 * maximum, and the first file that is too large ends the check. Then twice the total size plus a
 * reserve is compared against free disk space. free_bytes_of measures that space with statvfs.
 */
#include "batches/batch_preflight.hpp"

#include <sys/statvfs.h>

namespace veskor::backend::batches {

std::optional<std::uint64_t> free_bytes_of(const std::filesystem::path& dir) {
  struct statvfs info {};
  if (::statvfs(dir.c_str(), &info) != 0) return std::nullopt;
  // Blocks available to an unprivileged writer times the fragment size. For example, 1000 blocks
  // of 4096 bytes give 4,096,000 bytes.
  return static_cast<std::uint64_t>(info.f_bavail) * static_cast<std::uint64_t>(info.f_frsize);
}

std::optional<PreflightRefusal> preflight(const std::vector<NewItem>& items, std::optional<std::uint64_t> free_bytes,
                                          const PreflightLimits& limits) {
  std::uint64_t total = 0;
  for (const NewItem& item : items) {
    const auto size = static_cast<std::uint64_t>(item.size_bytes);
    // A file of exactly max_file_bytes passes.
    if (size > limits.max_file_bytes) {
      return PreflightRefusal{"file_too_large",
                              "A file of the batch is larger than a document may be.",
                              {{"reason", "file_too_large"},
                               {"filename", item.filename},
                               {"size_bytes", size},
                               {"max_bytes", limits.max_file_bytes}}};
    }
    total += size;
  }
  // A file that cannot be asked about is not taken for a full one.
  if (!free_bytes) return std::nullopt;
  // For example, two 10 MB files with the default 64 MB reserve need 2*20 + 64 = 104 MB.
  const std::uint64_t needed = 2 * total + limits.reserve_bytes;
  // Free space equal to the need passes.
  if (*free_bytes < needed) {
    return PreflightRefusal{"insufficient_space",
                            "There is not enough free disk space for the batch.",
                            {{"reason", "insufficient_space"},
                             {"required_bytes", needed},
                             {"available_bytes", *free_bytes}}};
  }
  return std::nullopt;
}

}  // namespace veskor::backend::batches
