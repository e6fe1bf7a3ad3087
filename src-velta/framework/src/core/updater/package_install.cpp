// Downloading the package straight into a file beside the install target,
// hashing it on the way, then verifying the signature and renaming the file
// over the target in one step. Until that rename the target is untouched.
#include <fcntl.h>
#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "https_fetch.hpp"
#include "velta/plugins/updater.hpp"

namespace velta {

namespace {

std::string errno_text() { return std::strerror(errno); }

// The new file while it is written: removed unless it was renamed into place.
class StagedFile {
 public:
  ~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    // Without a successful commit, the partial download is deleted, so a failed update leaves only
    // the target behind.
    if (!path_.empty() && !committed_) ::unlink(path_.c_str());
  }
  std::optional<std::string> create_beside(const std::filesystem::path& target) {
    // A hidden name in the target's own folder keeps the later rename on one filesystem, where
    // rename replaces the file in one step.
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".update-XXXXXX")).string();
    // mkostemp replaces the XXXXXX in pattern in place, so pattern holds the real name afterwards.
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) return "cannot write beside " + target.string() + ": " + errno_text();
    path_ = pattern;
    return std::nullopt;
  }
  bool write_all(std::span<const std::uint8_t> data) {
    while (!data.empty()) {
      ssize_t n = ::write(fd_, data.data(), data.size());
      if (n < 0 && errno == EINTR) continue;
      // A write of zero bytes also fails here, and errno is left for the caller's message.
      if (n <= 0) return false;
      data = data.subspan(static_cast<std::size_t>(n));
    }
    return true;
  }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Mode bits, contents on disk, rename over the target, then the folder entry.
  std::optional<std::string> commit(const std::filesystem::path& target, mode_t mode) {
    // The target's permission and special bits are applied, and the file type bits are masked off.
    if (::fchmod(fd_, mode & 07777) != 0) return "cannot set the mode of the new file: " + errno_text();
    // The contents reach disk before the rename, so the new name never points at incompletely
    // written data.
    if (::fsync(fd_) != 0) return "cannot flush the new file: " + errno_text();
    if (::close(fd_) != 0) {
      // fd_ is cleared even on failure so the destructor does not close it again. The destructor
      // still unlinks the file because committed_ stays false.
      fd_ = -1;
      return "cannot close the new file: " + errno_text();
    }
    fd_ = -1;
    if (::rename(path_.c_str(), target.c_str()) != 0) return "cannot replace " + target.string() + ": " + errno_text();
    // The file now lives under the target's name, so the destructor must no longer unlink it.
    committed_ = true;
    // Syncing the folder makes the rename itself durable. A failure here is ignored because the
    // file is already in place.
    int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return std::nullopt;
  }

 private:
  int fd_ = -1;
  std::string path_;
  bool committed_ = false;
};

// The whole staged file for the legacy signature form, mapped read-only.
std::optional<std::string> verify_whole_file(const MinisignVerifier& verifier, int fd, std::uint64_t size) {
  // An empty file is verified without mmap, which does not accept a zero length.
  if (size == 0) return verifier.verify({}, {});
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) return "cannot read the downloaded package: " + errno_text();
  auto result = verifier.verify(std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(map), size), {});
  ::munmap(map, size);
  return result;
}

std::variant<std::filesystem::path, std::string> resolve_target(const UpdaterSettings& settings) {
  std::filesystem::path target;
  if (settings.install_target) {
    target = *settings.install_target;
  } else {
    const char* appimage = std::getenv("APPIMAGE");
    if (!appimage || !*appimage) return std::string("no file to update: APPIMAGE is not set");
    target = appimage;
  }
  std::error_code ec;
  // canonical resolves symlinks, so the rename replaces the real file rather than a link to it,
  // and it fails if the file is missing.
  auto real = std::filesystem::canonical(target, ec);
  if (ec) return "the file to update (" + target.string() + ") cannot be found: " + ec.message();
  return real;
}

}  // namespace

std::optional<std::string> Update::download_and_install(const ChunkCallback& on_chunk,
                                                        const FinishedCallback& finished) const {
  if (!settings) return std::string("the update has no updater settings");
  auto parsed = MinisignVerifier::parse({settings->pubkey, signature});
  if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  const auto& verifier = std::get<MinisignVerifier>(parsed);
  // The signed comment must name this very release before anything is fetched.
  if (auto refused = check_signed_release(*this)) return refused;

  auto resolved = resolve_target(*settings);
  if (auto* error = std::get_if<std::string>(&resolved)) return *error;
  const auto& target = std::get<std::filesystem::path>(resolved);
  struct stat st{};
  if (::stat(target.c_str(), &st) != 0) return "cannot read " + target.string() + ": " + errno_text();
  // Only a regular file is replaced. Its mode bits are kept in st for commit.
  if (!S_ISREG(st.st_mode)) return "the file to update is not a regular file: " + target.string();

  StagedFile staged;
  if (auto error = staged.create_beside(target)) return error;

  crypto_generichash_state hash_state;
  crypto_generichash_init(&hash_state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::uint64_t size = 0;
  std::string write_error;
  // The timeout is 0, so the package download has no total time limit and is bounded only by the
  // size cap and the stall rule.
  updater_detail::FetchOptions options{settings->max_package_bytes, 0, settings->extra_ca_file};
  auto failed = updater_detail::https_get(
      download_url, options, [&](std::span<const std::uint8_t> chunk, std::optional<std::uint64_t> total) {
        if (!staged.write_all(chunk)) {
          write_error = "cannot write the downloaded package: " + errno_text();
          return false;
        }
        // Only the prehashed form needs the running BLAKE2b-512 hash. The legacy form reads the
        // staged file back later.
        if (verifier.prehashed()) crypto_generichash_update(&hash_state, chunk.data(), chunk.size());
        size += chunk.size();
        if (on_chunk) on_chunk(chunk.size(), total);
        return true;
      });
  // A write failure is reported first, because https_get only knows that the sink stopped the
  // download.
  if (!write_error.empty()) return write_error;
  if (failed) return "the package download failed: " + *failed;
  // finished runs once all bytes are on disk, before the signature is checked.
  if (finished) finished();

  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  std::optional<std::string> rejected;
  if (verifier.prehashed()) {
    crypto_generichash_final(&hash_state, hash.data(), hash.size());
    rejected = verifier.verify({}, hash);
  } else {
    rejected = verify_whole_file(verifier, staged.fd(), size);
  }
  if (rejected) return rejected;
  // The target is replaced only after the signature verified, and it keeps its old mode bits.
  return staged.commit(target, st.st_mode);
}

}  // namespace velta
