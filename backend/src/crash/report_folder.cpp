/*
 * Keeps the crash-report folder under the data directory: a marker file records consent, and each
 * queued report is a ".json" file named by time. set_consent creates or removes the marker;
 * turning consent off also deletes the queued reports. queue writes only while the marker exists,
 * first removes the oldest files beyond the kept count, then writes a temporary file and renames
 * it into place. The directory scans ignore errors and return whatever they managed to list.
 */
#include "crash/report_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "util/random_id.hpp"

namespace veskor::backend::crash {
namespace fs = std::filesystem;
namespace {

// Names begin with zero-padded seconds, so sorting by path puts the oldest reports first. A folder
// that cannot be opened gives an empty list.
std::vector<fs::path> report_files(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return files;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    // A temporary "x.json.tmp" has the extension ".tmp", so half-written reports are never listed.
    if (it->path().extension() == ".json") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::error_code errno_code() { return {errno, std::system_category()}; }

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    // A write cut short by a signal is retried. A return of 0 counts as failure so the loop cannot
    // spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ReportFolder::ReportFolder(const fs::path& data_dir) : folder_(data_dir / kFolderName) {}

void ReportFolder::set_consent(bool enabled) {
  const fs::path marker = folder_ / kMarkerName;
  if (enabled) {
    // The folder is made owner-only; a folder that already exists is kept as it is.
    if (::mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
      throw fs::filesystem_error("cannot create the crash-report folder", folder_, errno_code());
    }
    if (has_consent()) return;
    // Something else under the marker's name (a folder, a dangling link) is replaced.
    std::error_code ignored;
    fs::remove(marker, ignored);
    // O_EXCL and O_NOFOLLOW make the open fail rather than reuse whatever appears at the path
    // between the remove and the open.
    const int fd =
        ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
      throw fs::filesystem_error("cannot create the consent marker", marker, errno_code());
    ::close(fd);
    return;
  }
  std::error_code ec;
  // symlink_status looks at a link itself, so a link under the marker's name is removed instead of
  // its target.
  const fs::file_status status = fs::symlink_status(marker, ec);
  if (fs::exists(status) && !fs::remove(marker, ec) && ec) {
    throw fs::filesystem_error("cannot remove the consent marker", marker, ec);
  }
  // Turning consent off also deletes every queued report; failures to delete are ignored.
  for (const fs::path& report : report_files(folder_)) fs::remove(report, ec);
}

bool ReportFolder::has_consent() const {
  std::error_code ec;
  return fs::is_regular_file(folder_ / kMarkerName, ec);
}

void ReportFolder::delete_reports() {
  std::error_code ec;
  for (const fs::path& report : report_files(folder_)) fs::remove(report, ec);
}

std::size_t ReportFolder::queued_count() const { return report_files(folder_).size(); }

bool ReportFolder::queue(const nlohmann::json& report, std::string_view source,
                         std::int64_t now_secs) {
  // Without the marker nothing is written, and the caller gets false.
  if (!has_consent()) return false;
  std::vector<fs::path> existing = report_files(folder_);
  std::error_code ec;
  // The loop removes from the oldest end until kKeptBeforeNewReport files remain; with that many
  // plus two files, entries 0 and 1 go.
  for (std::size_t i = 0; i + kKeptBeforeNewReport < existing.size(); ++i)
    fs::remove(existing[i], ec);

  const nlohmann::json file = {{"attempts", 0}, {"report", report}};
  const std::string text = file.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  char stamp[32];
  // Zero-padding to ten digits keeps name order equal to time order: 5 becomes "0000000005". The
  // random suffix keeps two reports in the same second apart.
  std::snprintf(stamp, sizeof stamp, "%010lld", static_cast<long long>(now_secs));
  const std::string name =
      std::string(stamp) + "-" + std::string(source) + "-" + util::random_hex(4) + ".json";
  const fs::path final_path = folder_ / name;
  const fs::path temporary = folder_ / (name + ".tmp");

  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const bool written = write_all(fd, text);
  // The report appears under its final name only through rename, once it is completely written and
  // closed; any failure removes the temporary file.
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), final_path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace veskor::backend::crash
