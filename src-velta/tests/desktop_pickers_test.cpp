// The three document pickers through a scripted dialog: answers, cancels,
// refusals, URL entries and grants.
#include <gtest/gtest.h>

#include "desktop_commands/document_pickers.hpp"
#include "desktop_test_support.hpp"

namespace veskor {
namespace {

using namespace veskor::testing;
using velta::DialogPath;
using Many = ScriptedDialogs::Many;
using Single = ScriptedDialogs::Single;

using PickerBody = velta::Answer (*)(const std::optional<std::string>&, const ManagedOrigin&,
                                     const std::vector<std::string>&, DesktopServices&);

struct PickerTest : ::testing::Test {
  ManagedOrigin origin = managed_origin_on_8123();
  Services fakes;
  DesktopServices services = fakes.bind();
  ScratchDir dir;
  std::optional<std::string> page = std::string(kManagedPage);
};

TEST_F(PickerTest, RefusalsComeBeforeAnyDialog) {
  struct Case {
    std::optional<std::string> page;
    std::vector<std::string> extensions;
    std::string error;
  };
  const Case cases[] = {
      {std::string(kEmbeddedPage), {"pdf"}, "unmanaged webview origin"},
      {std::string("http://127.0.0.1:9999/"), {"pdf"}, "unmanaged webview origin"},
      {std::nullopt, {"pdf"}, "unmanaged webview origin"},
      {std::string(kEmbeddedPage), {}, "unmanaged webview origin"},  // the rule runs first
      {std::string(kManagedPage), {}, "at least one document extension is required"},
      {std::string(kManagedPage), {"doc"}, "unsupported document extension"},
  };
  for (PickerBody body : {PickerBody(pick_document_file), PickerBody(pick_document_files),
                          PickerBody(pick_document_folder)})
    for (const auto& c : cases) EXPECT_EQ(error_of(body(c.page, origin, c.extensions, services)), c.error);
  EXPECT_TRUE(fakes.dialogs.calls.empty());
}

TEST_F(PickerTest, DialogDescriptions) {
  fakes.dialogs.script(Single{});
  fakes.dialogs.script(Many{});
  fakes.dialogs.script(Single{});
  pick_document_file(page, origin, {"PDF", "txt"}, services);
  pick_document_files(page, origin, {"docx"}, services);
  pick_document_folder(page, origin, {"pdf"}, services);
  ASSERT_EQ(fakes.dialogs.calls, (std::vector<std::string>{"pick_file", "pick_files", "pick_folder"}));
  const auto& o = fakes.dialogs.file_options;
  EXPECT_EQ(o[0].title, "Open document");
  EXPECT_EQ(o[1].title, "Open documents");
  EXPECT_EQ(o[2].title, "Choose a folder of documents");
  ASSERT_EQ(o[0].filters.size(), 1u);
  EXPECT_EQ(o[0].filters[0].name, "Documents");
  EXPECT_EQ(o[0].filters[0].extensions, (std::vector<std::string>{"pdf", "txt"}));
  EXPECT_EQ(o[1].filters[0].extensions, (std::vector<std::string>{"docx"}));
  EXPECT_TRUE(o[2].filters.empty());
  for (const auto& opts : o) {
    EXPECT_FALSE(opts.start_folder);
    EXPECT_FALSE(opts.file_name);
    EXPECT_FALSE(opts.parent_window);
  }
}

TEST_F(PickerTest, CancelAnswers) {
  fakes.dialogs.script(Single{});
  fakes.dialogs.script(Many{});
  fakes.dialogs.script(Single{});
  EXPECT_EQ(pick_document_file(page, origin, {"pdf"}, services).json, nullptr);
  EXPECT_EQ(pick_document_files(page, origin, {"pdf"}, services).json, nlohmann::json::array());
  EXPECT_EQ(pick_document_folder(page, origin, {"pdf"}, services).json, nullptr);
}

TEST_F(PickerTest, DialogsThatNeverAnswer) {
  for (int i = 0; i < 3; ++i) fakes.dialogs.script(velta::DialogError("gone"));
  EXPECT_EQ(error_of(pick_document_file(page, origin, {"pdf"}, services)), "the native file dialog failed");
  EXPECT_EQ(error_of(pick_document_files(page, origin, {"pdf"}, services)), "the native file dialog failed");
  EXPECT_EQ(error_of(pick_document_folder(page, origin, {"pdf"}, services)), "the native folder dialog failed");
  DesktopServices without = services;
  without.dialogs = nullptr;
  EXPECT_EQ(error_of(pick_document_file(page, origin, {"pdf"}, without)), "the native file dialog failed");
}

TEST_F(PickerTest, SingleFileIsGrantedWhateverItIs) {
  write_file(dir / "archive.zip");
  fakes.dialogs.script(Single{DialogPath::path(dir / "archive.zip")});
  auto answer = pick_document_file(page, origin, {"pdf"}, services);
  EXPECT_EQ(answer.json, (dir / "archive.zip").string());
  EXPECT_TRUE(fakes.scope.is_allowed(dir / "archive.zip"));
  EXPECT_FALSE(fakes.scope.is_allowed(dir.path()));
}

TEST_F(PickerTest, FileUrlsBecomePaths) {
  write_file(dir / "my report.pdf");
  const std::string encoded = "file://" + dir.path().string() + "/my%20report.pdf";
  const std::string on_localhost = "file://localhost" + dir.path().string() + "/my%20report.pdf";
  for (const auto& url : {encoded, on_localhost}) {
    fakes.dialogs.script(Single{DialogPath::url(url)});
    EXPECT_EQ(pick_document_file(page, origin, {"pdf"}, services).json, (dir / "my report.pdf").string());
  }
  const std::pair<std::string, std::string> refused[] = {
      {"file://server/share/a.pdf", "the selected document is not a local file"},
      {"sftp://host/a.pdf", "the selected document is not a local file"},
  };
  for (const auto& [url, error] : refused) {
    fakes.dialogs.script(Single{DialogPath::url(url)});
    EXPECT_EQ(error_of(pick_document_file(page, origin, {"pdf"}, services)), error);
  }
  fakes.dialogs.script(Many{{DialogPath::path(dir / "my report.pdf"), DialogPath::url("smb://nas/a.pdf")}});
  EXPECT_EQ(error_of(pick_document_files(page, origin, {"pdf"}, services)), "a selected document is not a local file");
  fakes.dialogs.script(Single{DialogPath::url("https://example.com/")});
  EXPECT_EQ(error_of(pick_document_folder(page, origin, {"pdf"}, services)),
            "the selected folder is not a local directory");
}

TEST_F(PickerTest, SeveralFilesSkipWhatIsNotASupportedDocument) {
  write_file(dir / "b.pdf", "bb");
  write_file(dir / "a.txt", "a");
  write_file(dir / "c.docx");
  write_file(dir / "~$lock.pdf");
  std::filesystem::create_symlink(dir / "b.pdf", dir / "link.pdf");
  fakes.dialogs.script(Many{{DialogPath::path(dir / "b.pdf"), DialogPath::path(dir / "c.docx"),
                             DialogPath::path(dir / "~$lock.pdf"), DialogPath::path(dir / "link.pdf"),
                             DialogPath::path(dir / "a.txt")}});
  auto answer = pick_document_files(page, origin, {"pdf", "txt"}, services);
  nlohmann::json expected = nlohmann::json::array({{{"path", (dir / "b.pdf").string()}, {"size_bytes", 2}},
                                                   {{"path", (dir / "a.txt").string()}, {"size_bytes", 1}}});
  EXPECT_EQ(answer.json, expected) << "dialog order, unsorted";
  EXPECT_TRUE(fakes.scope.is_allowed(dir / "b.pdf"));
  EXPECT_TRUE(fakes.scope.is_allowed(dir / "a.txt"));
  for (const char* skipped : {"c.docx", "~$lock.pdf"}) EXPECT_FALSE(fakes.scope.is_allowed(dir / skipped)) << skipped;
}

TEST_F(PickerTest, FolderAnswersItsSortedDocumentsAndGrantsEach) {
  write_file(dir / "b.pdf", "bbb");
  write_file(dir / "A.PDF");
  write_file(dir / "notes.txt");
  fakes.dialogs.script(Single{DialogPath::path(dir.path())});
  auto answer = pick_document_folder(page, origin, {"pdf"}, services);
  ASSERT_EQ(answer.json.size(), 2u);
  EXPECT_EQ(answer.json[0]["path"], (dir / "A.PDF").string());
  EXPECT_EQ(answer.json[1]["path"], (dir / "b.pdf").string());
  EXPECT_EQ(answer.json[1]["size_bytes"], 3);
  EXPECT_TRUE(fakes.scope.is_allowed(dir / "A.PDF"));
  EXPECT_FALSE(fakes.scope.is_allowed(dir / "notes.txt"));
  EXPECT_FALSE(fakes.scope.is_allowed(dir.path())) << "a folder is never granted";
}

TEST_F(PickerTest, FolderFailuresGrantNothing) {
  for (int i = 0; i < 201; ++i) write_file(dir / ("d" + std::to_string(i) + ".pdf"));
  fakes.dialogs.script(Single{DialogPath::path(dir.path())});
  EXPECT_EQ(error_of(pick_document_folder(page, origin, {"pdf"}, services)),
            "the folder holds more than 200 documents; move a subset into its own folder");
  EXPECT_FALSE(fakes.scope.is_allowed(dir / "d0.pdf"));

  fakes.dialogs.script(Single{DialogPath::path(dir / "vanished")});
  EXPECT_EQ(error_of(pick_document_folder(page, origin, {"pdf"}, services)), "the folder could not be read");

  ScratchDir empty;
  fakes.dialogs.script(Single{DialogPath::path(empty.path())});
  EXPECT_EQ(pick_document_folder(page, origin, {"pdf"}, services).json, nlohmann::json::array());
}

TEST_F(PickerTest, GrantFailuresStopTheCommand) {
  DesktopServices no_scope = services;
  no_scope.scope = nullptr;
  write_file(dir / "a.pdf");
  fakes.dialogs.script(Single{DialogPath::path(dir / "a.pdf")});
  EXPECT_EQ(error_of(pick_document_file(page, origin, {"pdf"}, no_scope)), "the selected document could not be granted");
  fakes.dialogs.script(Many{{DialogPath::path(dir / "a.pdf")}});
  EXPECT_EQ(error_of(pick_document_files(page, origin, {"pdf"}, no_scope)), "a selected document could not be granted");
  fakes.dialogs.script(Single{DialogPath::path(dir.path())});
  EXPECT_EQ(error_of(pick_document_folder(page, origin, {"pdf"}, no_scope)),
            "a document in the folder could not be granted");
}

TEST_F(PickerTest, FolderPathsThatAreNotUtf8AreAnsweredLossily) {
  const auto odd = dir / "caf\xE9";
  std::filesystem::create_directory(odd);
  write_file(odd / "a.pdf");
  fakes.dialogs.script(Single{DialogPath::path(odd)});
  auto answer = pick_document_folder(page, origin, {"pdf"}, services);
  ASSERT_EQ(answer.json.size(), 1u);
  EXPECT_EQ(answer.json[0]["path"], dir.path().string() + "/caf\uFFFD/a.pdf");
  EXPECT_TRUE(fakes.scope.is_allowed(odd / "a.pdf")) << "the grant keeps the real bytes";
}

}  // namespace
}  // namespace veskor
