// Supported documents: extension lists, the document test, folder listings,
// picked-document records and path text.
#include <gtest/gtest.h>

#include "desktop_commands/path_text.hpp"
#include "desktop_commands/supported_documents.hpp"
#include "desktop_test_support.hpp"

namespace veskor {
namespace {

using testing::ScratchDir;
using testing::write_file;
using List = std::vector<std::string>;

// Each entry is trimmed of white space, then stripped of leading dots and lower-cased, and repeats
// are dropped. For example, the second "pdf" in the first case is dropped, leaving pdf, docx, txt.
TEST(NormalizeDocumentExtensions, AcceptedListsAreCleanedInFirstAppearanceOrder) {
  struct Case {
    List requested;
    List expected;
  };
  const Case cases[] = {
      {{"PDF", " .Docx ", "..txt", "pdf"}, {"pdf", "docx", "txt"}},
      {{"msg", "eml", "xlsx", "odt", "rtf", "csv", "txt", "docx", "pdf"},
       {"msg", "eml", "xlsx", "odt", "rtf", "csv", "txt", "docx", "pdf"}},
      {{"\u00a0\tCSV\u2003"}, {"csv"}},  // Unicode white space at both ends
      {{"...Pdf", "pDf"}, {"pdf"}},
  };
  // ASSERT stops at the first failing case, since dereferencing a failed result is not meaningful.
  for (const auto& c : cases) {
    auto out = normalize_document_extensions(c.requested);
    ASSERT_TRUE(out) << out.error;
    EXPECT_EQ(*out, c.expected);
  }
}

// A single bad entry refuses the whole list, as the last case shows with "exe" between two
// accepted extensions.
TEST(NormalizeDocumentExtensions, RefusedLists) {
  struct Case {
    List requested;
    std::string error;
  };
  const Case cases[] = {
      {{}, "at least one document extension is required"},
      {{"doc"}, "unsupported document extension"},
      {{"pdf", ""}, "unsupported document extension"},
      {{". pdf"}, "unsupported document extension"},  // blanks go before dots, so one stays
      {{"pdf."}, "unsupported document extension"},
      {{"p df"}, "unsupported document extension"},
      {{"\u0130pdf"}, "unsupported document extension"},  // only ASCII letters fold
      {{"pdf", "exe", "txt"}, "unsupported document extension"},
  };
  for (const auto& c : cases) {
    auto out = normalize_document_extensions(c.requested);
    EXPECT_FALSE(out);
    EXPECT_EQ(out.error, c.error);
  }
}

// A supported document is a regular file, not reached through a link, whose name is valid UTF-8,
// does not start with "." or "~$", and has a non-empty extension in the allowed list, compared
// without case.
TEST(IsSupportedDocument, NamesTypesAndCase) {
  ScratchDir dir;
  write_file(dir / "report.pdf");
  write_file(dir / "REPORT2.PDF");
  write_file(dir / ".hidden.pdf");
  write_file(dir / "~$letter.docx");
  write_file(dir / "notes");
  write_file(dir / "memo.");
  write_file(dir / "scan.png");
  write_file(dir / "bad\xff.pdf");
  std::filesystem::create_directory(dir / "folder.pdf");
  std::filesystem::create_symlink(dir / "report.pdf", dir / "link.pdf");
  // Makes a FIFO named like a PDF, which must be refused as not a regular file.
  ASSERT_EQ(::mkfifo((dir / "pipe.pdf").c_str(), 0600), 0);

  const List allowed{"pdf", "docx"};
  const std::pair<const char*, bool> cases[] = {
      {"report.pdf", true},   {"REPORT2.PDF", true}, {".hidden.pdf", false}, {"~$letter.docx", false},
      {"notes", false},       {"memo.", false},      {"scan.png", false},    {"bad\xff.pdf", false},
      {"folder.pdf", false},  {"link.pdf", false},   {"pipe.pdf", false},    {"missing.pdf", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(is_supported_document(dir / name, allowed), expected) << name;
  EXPECT_FALSE(is_supported_document(dir / "report.pdf", {})) << "an empty allowed list admits nothing";
  EXPECT_TRUE(is_supported_document(dir / "report.pdf", {"PDF"})) << "allowed entries compare without case";
  // A path ending in a separator has no final name to test.
  EXPECT_FALSE(is_supported_document(dir.path() / "", allowed)) << "no final name";
}

// Only supported regular files directly in the folder are listed: the subfolder "x.pdf" and its
// contents, the link and the other types are left out. The order is by bytes, so "A.PDF" (0x41)
// comes before "b.pdf" (0x62).
TEST(ListSupportedDocuments, KeepsOnlySupportedEntriesInByteOrder) {
  ScratchDir dir;
  for (const char* name : {"b.pdf", "A.PDF", ".hidden.pdf", "~$letter.docx", "notes", "scan.png"})
    write_file(dir / name);
  std::filesystem::create_directory(dir / "x.pdf");
  write_file(dir / "x.pdf" / "inner.pdf");
  write_file(dir / "target.bin");
  std::filesystem::create_symlink(dir / "b.pdf", dir / "link.pdf");

  auto listed = list_supported_documents(dir.path(), {"pdf", "docx"});
  ASSERT_TRUE(listed) << listed.error;
  EXPECT_EQ(*listed, (std::vector<std::filesystem::path>{dir / "A.PDF", dir / "b.pdf"}));
}

// An empty folder is a success with no entries, while a missing path and a file path share one
// error.
TEST(ListSupportedDocuments, EmptyMissingAndNonFolderPaths) {
  ScratchDir dir;
  auto empty = list_supported_documents(dir.path(), {"pdf"});
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  write_file(dir / "file.pdf");
  for (const auto& path : {dir / "missing", dir / "file.pdf"}) {
    auto out = list_supported_documents(path, {"pdf"});
    EXPECT_FALSE(out);
    EXPECT_EQ(out.error, "the folder could not be read");
  }
}

// The 200 limit counts supported documents only: the extra .png does not push the first listing
// over, but a 201st .txt does.
TEST(ListSupportedDocuments, AtMostTwoHundredDocuments) {
  ScratchDir dir;
  for (int i = 0; i < 200; ++i) write_file(dir / ("doc" + std::to_string(i) + ".txt"));
  write_file(dir / "ignored.png");
  auto full = list_supported_documents(dir.path(), {"txt"});
  ASSERT_TRUE(full) << full.error;
  EXPECT_EQ(full->size(), 200u);

  write_file(dir / "doc200.txt");
  auto over = list_supported_documents(dir.path(), {"txt"});
  EXPECT_FALSE(over);
  EXPECT_EQ(over.error, "the folder holds more than 200 documents; move a subset into its own folder");
}

// Size follows links to the target. A missing file gets size 0 but keeps its path text, so it is
// still returned rather than refused.
TEST(PickedDocument, SizeFollowsLinksAndIsZeroWhenUnreadable) {
  ScratchDir dir;
  write_file(dir / "five.txt", "12345");
  std::filesystem::create_symlink(dir / "five.txt", dir / "link.txt");
  EXPECT_EQ(picked_document(dir / "five.txt").size_bytes, 5u);
  EXPECT_EQ(picked_document(dir / "link.txt").size_bytes, 5u);
  EXPECT_EQ(picked_document(dir / "gone.txt").size_bytes, 0u);
  EXPECT_EQ(picked_document(dir / "gone.txt").path, (dir / "gone.txt").string());
}

// Keys appear as "path" then "size_bytes", quotes inside the path are escaped, and an empty list
// prints as "[]".
TEST(PickedDocument, JsonIsCompactWithPathBeforeSize) {
  std::vector<PickedDocument> docs{{"/a/\"q\".pdf", 7}, {"/b.txt", 0}};
  EXPECT_EQ(picked_documents_json(docs).dump(), R"([{"path":"/a/\"q\".pdf","size_bytes":7},{"path":"/b.txt","size_bytes":0}])");
  EXPECT_EQ(picked_documents_json({}).dump(), "[]");
}

// Valid UTF-8 passes unchanged. A truncated sequence becomes one U+FFFD, an encoded surrogate
// three and an overlong form two, one per byte that cannot start or continue a valid sequence.
TEST(PathText, IllFormedSequencesBecomeReplacementCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"/plain/ascii.pdf", "/plain/ascii.pdf"},
      {"/caf\xC3\xA9.pdf", "/caf\xC3\xA9.pdf"},
      {"/a\xFF" "b", "/a\uFFFD" "b"},
      {"/a\xE2\x82" "b", "/a\uFFFD" "b"},        // one truncated sequence, one replacement
      {"/a\xF0\x9F\x98", "/a\uFFFD"},
      {"/a\xED\xA0\x80", "/a\uFFFD\uFFFD\uFFFD"},  // surrogates are not UTF-8
      {"/a\xC0\xAF", "/a\uFFFD\uFFFD"},            // overlong form
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(path_text(bytes), text);
}

}  // namespace
}  // namespace veskor
