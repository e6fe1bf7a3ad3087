/*
 * Checks velta::dropped_file_paths, which turns a list of URIs into local paths. The cases expect
 * CRLF or LF line ends to be accepted and the order to be kept. Percent escapes are decoded, and
 * an empty or localhost host counts as this machine. Comment lines, blank lines, other schemes,
 * other hosts, bare paths and escaped NULs are dropped.
 */
#include "velta/dropped_files.hpp"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  std::string list;
  std::vector<std::string> paths;
};

TEST(DroppedFiles, PathsOfLocalFileUris) {
  const Case cases[] = {
      {"one file, CRLF", "file:///home/a/letter.pdf\r\n", {"/home/a/letter.pdf"}},
      {"no final line end", "file:///tmp/x.txt", {"/tmp/x.txt"}},
      {"order kept, LF only", "file:///b.docx\nfile:///a.txt\n", {"/b.docx", "/a.txt"}},
      {"escapes decoded", "file:///home/a/Brief%20an%20M%C3%BCller.docx\r\n", {"/home/a/Brief an Müller.docx"}},
      {"localhost is this machine", "file://localhost/tmp/x.txt\r\n", {"/tmp/x.txt"}},
      {"comments and blank lines", "# from the file manager\r\n\r\nfile:///tmp/x.txt\r\n", {"/tmp/x.txt"}},
      {"other schemes left out", "https://example.org/a.pdf\r\nfile:///tmp/x.txt\r\n", {"/tmp/x.txt"}},
      {"another host left out", "file://otherhost/tmp/x.txt\r\n", {}},
      {"not a URI", "/tmp/x.txt\r\n", {}},
      {"escaped NUL refused", "file:///tmp/a%00b.txt\r\n", {}},
      {"empty list", "", {}},
  };
  // Each case carries its name into the failure message, so a mismatch points at the input that
  // broke.
  for (const auto& c : cases) EXPECT_EQ(velta::dropped_file_paths(c.list), c.paths) << c.name;
}

}  // namespace
