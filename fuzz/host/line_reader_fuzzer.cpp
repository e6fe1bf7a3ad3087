// The backend's output as the host reads it: arbitrary bytes through the
// line reader of the output pumps, and every line through the listener
// announcement parser. Lines come back exactly as split at line feeds.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/sidecar/sidecar_announcement.hpp"
#include "lib/sidecar/sidecar_pumps.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("backend-output", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size && ::write(fd, data, size) != ssize_t(size)) {
    ::close(fd);
    return 0;
  }
  ::lseek(fd, 0, SEEK_SET);
  veskor::LineReader reader(fd);
  std::string line, joined;
  while (reader.next(line)) {
    (void)veskor::parse_listener_announcement(line);
    joined += line;
    joined += '\n';
  }
  ::close(fd);
  // Each line is the input up to a line feed, less one carriage return
  // before it; the rest after the last line feed is a last line.
  std::string expected;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  for (std::size_t at = 0; at < input.size();) {
    std::size_t end = input.find('\n', at);
    const bool last = end == std::string_view::npos;
    if (last) end = input.size();
    std::string_view piece = input.substr(at, end - at);
    if (!last && !piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    expected.append(piece);
    expected += '\n';
    at = end + 1;
  }
  if (joined != expected) {
    std::fprintf(stderr, "the line reader split the input differently\n");
    std::abort();
  }
  return 0;
}
