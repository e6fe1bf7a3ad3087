#include "desktop_commands/document_read.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "desktop_commands/desktop_services.hpp"
#include "desktop_commands/in_flight_limit.hpp"
#include "desktop_commands/path_text.hpp"
#include "desktop_commands/supported_documents.hpp"
#include "lib/managed_origin.hpp"

namespace veskor {

namespace {

constexpr const char* kTooLarge = "selected file exceeds the 1 GiB limit";
constexpr const char* kUnreadable = "selected file could not be read";
constexpr const char* kUnopenable = "selected file could not be opened";
constexpr const char* kOutsideGrant = "selected file is outside the native grant scope";

// One read(2), repeated when a signal interrupts it; -1 on any other error.
ssize_t read_some(int fd, std::uint8_t* into, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd, into, count);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// A zero-filled buffer of `size` bytes. A large one asks for huge pages
// before it is first touched: filling it then costs a fraction of the page
// faults, which otherwise dominate reading a cached document.
std::vector<std::uint8_t> document_buffer(std::size_t size) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(size);
  constexpr std::size_t kHugePage = 2 * 1024 * 1024;
  if (size >= 2 * kHugePage) {
    const auto begin = (reinterpret_cast<std::uintptr_t>(bytes.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(bytes.data()) + bytes.capacity()) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // a hint only
  }
  bytes.resize(size);
  return bytes;
}

struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Outcome<std::vector<std::uint8_t>> read_document_bytes(const std::filesystem::path& path, std::uint64_t limit,
                                                       std::optional<velta::FileIdentity> expected_file) {
  using Out = Outcome<std::vector<std::uint8_t>>;
  // O_NONBLOCK: whatever sits at the path by now, a FIFO included, the open
  // returns at once instead of waiting for a writer; O_NOFOLLOW: a link
  // planted there is not followed. The descriptor is then checked for what
  // was granted before a byte is read.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
  if (file.fd < 0) return Out::fail(kUnopenable);
  const std::uint64_t cap = limit + 1;  // one byte more tells a file that grew

  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return Out::fail(kUnopenable);
  // The file opened is the one granted, not whatever the path names by now.
  if (expected_file && velta::FileIdentity{info.st_dev, info.st_ino} != *expected_file)
    return Out::fail(kOutsideGrant);
  if (info.st_size > 0 && std::uint64_t(info.st_size) > limit) return Out::fail(kTooLarge);
  // A regular file: reads go back to plain blocking ones.
  const int flags = ::fcntl(file.fd, F_GETFL);
  if (flags < 0 || ::fcntl(file.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Out::fail(kUnopenable);
  std::uint64_t expected = 0;
  if (info.st_size > 0) expected = std::uint64_t(info.st_size);
  std::vector<std::uint8_t> bytes = document_buffer(std::size_t(std::min(expected, cap)));

  std::size_t total = 0;
  bool at_end = false;
  while (total < bytes.size()) {
    const ssize_t n = read_some(file.fd, bytes.data() + total, bytes.size() - total);
    if (n < 0) return Out::fail(kUnreadable);
    if (n == 0) {
      at_end = true;
      break;
    }
    total += std::size_t(n);
  }
  // The buffer is full: the file is at its end, unless it grew meanwhile.
  while (!at_end && total < cap) {
    std::uint8_t probe[64 * 1024];
    const ssize_t n = read_some(file.fd, probe, std::size_t(std::min<std::uint64_t>(sizeof probe, cap - total)));
    if (n < 0) return Out::fail(kUnreadable);
    if (n == 0) break;
    bytes.resize(total);
    bytes.insert(bytes.end(), probe, probe + n);
    total += std::size_t(n);
  }
  bytes.resize(total);
  if (total >= cap) return Out::fail(kTooLarge);
  return Out::ok(std::move(bytes));
}

velta::Answer read_document_file(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                 const std::string& path_argument, const velta::FsScope* scope) {
  if (auto refused = ensure_managed_origin(page_url, origin)) return velta::Answer::fail(*refused);
  const std::filesystem::path path(path_argument);

  // A NUL byte cannot be part of a path the system could look up.
  struct stat info {};
  if (path_argument.find('\0') != std::string::npos || ::lstat(path.c_str(), &info) != 0)
    return velta::Answer::fail("selected file is unavailable");
  if (!S_ISREG(info.st_mode)) return velta::Answer::fail("selected path is not a regular file");
  if (std::uint64_t(info.st_size) > kMaxDocumentBytes) return velta::Answer::fail(kTooLarge);

  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::canonical(path, ec);
  if (ec) return velta::Answer::fail("selected file could not be resolved");
  const auto granted = scope ? scope->granted_identity(canonical) : std::nullopt;
  if (!granted || !scope->is_allowed(canonical)) return velta::Answer::fail(kOutsideGrant);

  const std::string name = canonical.filename().native();
  auto extension = name_extension(name);
  if (!extension || lossy_utf8(*extension) != *extension)
    return velta::Answer::fail("selected file has no supported extension");
  std::string lowered(*extension);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (!is_supported_extension(lowered)) return velta::Answer::fail("selected file has an unsupported extension");

  // A read stuck in the kernel holds its slot; with every slot held the
  // read is refused at once rather than waiting on a pool thread.
  auto slot = document_read_limit().try_enter();
  if (!slot) return velta::Answer::fail("the native file read failed");
  auto read = run_blocking([&] { return read_document_bytes(canonical, kMaxDocumentBytes, granted); });
  if (!read) return velta::Answer::fail("the native file read failed");
  if (!*read) return velta::Answer::fail(read->error);
  return velta::Answer::raw(std::move(*read->value));
}

}  // namespace veskor
