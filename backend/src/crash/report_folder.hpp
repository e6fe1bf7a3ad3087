#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string_view>

namespace veskor::backend::crash {

inline constexpr const char* kFolderName = "crash-reports";
inline constexpr const char* kMarkerName = ".enabled";

// Report files kept before a new one is added (the new one makes 25), the
// same limit the host applies when it adds its own reports.
inline constexpr std::size_t kKeptBeforeNewReport = 24;

// The crash-report folder of the data directory, which this service owns:
// it holds the reports waiting to be sent (files ending in ".json", the
// host's and this service's) and the marker ".enabled", whose presence tells
// the host that the user agreed to crash reports.
class ReportFolder {
 public:
  explicit ReportFolder(const std::filesystem::path& data_dir);

  const std::filesystem::path& path() const { return folder_; }

  // With consent: creates the folder (owner-only) and the marker as a
  // regular file. Without: removes the marker and deletes the waiting
  // reports. Throws std::filesystem::filesystem_error when the marker cannot
  // be brought into that state; a report that cannot be deleted is skipped.
  void set_consent(bool enabled);

  // The marker is a regular file (a link to one counts, as for the host).
  bool has_consent() const;

  // Deletes every waiting report (the marker stays as it is).
  void delete_reports();

  // The number of waiting reports.
  std::size_t queued_count() const;

  // Adds one report file {"attempts":0,"report":...} named
  // "<10-digit UNIX time>-<source>-<8 hex digits>.json", after deleting the
  // oldest reports beyond the limit. Written only while the marker is there;
  // answers whether it was written.
  bool queue(const nlohmann::json& report, std::string_view source, std::int64_t now_secs);

 private:
  std::filesystem::path folder_;
};

}  // namespace veskor::backend::crash
