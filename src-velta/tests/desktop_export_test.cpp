// Export names, strict base64, the start folder, and the save-then-write-once
// flow through a scripted save dialog.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "desktop_commands/export_commands.hpp"
#include "desktop_commands/export_name.hpp"
#include "base64/canonical_base64.hpp"
#include "desktop_commands/export_payload.hpp"
#include "desktop_commands/in_flight_limit.hpp"
#include "base64/strict_base64.hpp"
#include "desktop_test_support.hpp"

namespace veskor {
namespace {

using namespace veskor::testing;
using velta::DialogPath;
using Single = ScriptedDialogs::Single;

TEST(SanitizeExportName, Names) {
  const std::string two_hundred(200, 'n');
  std::string hundred_two_byte, hundred_one_two_byte;
  for (int i = 0; i < 100; ++i) hundred_two_byte += "\xC3\xA9";
  hundred_one_two_byte = hundred_two_byte + "\xC3\xA9";
  const std::pair<std::string, std::string> accepted[] = {
      {"/home/user/exports/report.pdf", "report.pdf"},
      {"C:\\Users\\me\\report.pdf", "report.pdf"},
      {"a/b\\c/report.pdf", "report.pdf"},
      {"..hidden.txt", "hidden.txt"},
      {".. notes", " notes"},
      {"a:b?.txt", "a_b_.txt"},
      {"<x>|\"y\"*.csv", "_x___y__.csv"},
      {". .", " ."},  // the blank stays, so the later dot does too
      {"tab\there\x7f.txt", "tab_here_.txt"},
      {"c1\xC2\x85z.txt", "c1_z.txt"},            // U+0085 is a control character
      {"\xC2\xA0 spaced name.txt\xE2\x80\x83", "spaced name.txt"},
      {"na\xC3\xAFve r\xC3\xA9sum\xC3\xA9.docx", "na\xC3\xAFve r\xC3\xA9sum\xC3\xA9.docx"},
      {two_hundred, two_hundred},
      {hundred_two_byte, hundred_two_byte},
  };
  for (const auto& [given, expected] : accepted) {
    auto out = sanitize_export_name(given);
    ASSERT_TRUE(out) << given;
    EXPECT_EQ(*out, expected);
  }
  const std::string refused[] = {"exports/", "exports\\", "", "   ", "...", " .. ", two_hundred + "n",
                                 hundred_one_two_byte};
  for (const auto& given : refused) {
    auto out = sanitize_export_name(given);
    EXPECT_FALSE(out) << given;
    EXPECT_EQ(out.error, "the artifact name is not usable");
  }
}

TEST(UniqueExportName, NumberedCandidates) {
  ScratchDir dir;
  struct Case {
    std::string name, first, second;
  };
  const Case cases[] = {
      {"report.pdf", "report (1).pdf", "report (2).pdf"},
      {"archive.tar.gz", "archive.tar (1).gz", "archive.tar (2).gz"},
      {"notes", "notes (1)", "notes (2)"},
      {"memo.", "memo (1).", "memo (2)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unique_export_name(dir.path(), c.name), c.name);
    write_file(dir / c.name);
    EXPECT_EQ(unique_export_name(dir.path(), c.name), c.first);
    write_file(dir / c.first);
    EXPECT_EQ(unique_export_name(dir.path(), c.name), c.second);
  }
}

TEST(UniqueExportName, DanglingLinksAreFreeAndAFullRangeGivesThePlainName) {
  ScratchDir dir;
  std::filesystem::create_symlink(dir / "nowhere", dir / "x.txt");
  EXPECT_EQ(unique_export_name(dir.path(), "x.txt"), "x.txt");

  write_file(dir / "r.pdf");
  for (int n = 1; n <= 9999; ++n) write_file(dir / ("r (" + std::to_string(n) + ").pdf"), "");
  EXPECT_EQ(unique_export_name(dir.path(), "r.pdf"), "r.pdf");
  std::filesystem::remove(dir / "r (9999).pdf");
  EXPECT_EQ(unique_export_name(dir.path(), "r.pdf"), "r (9999).pdf");
}

TEST(StrictBase64, CanonicalStandardBase64Only) {
  const std::pair<std::string, std::string> valid[] = {
      {"", ""}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QUJD", "ABC"}, {"+/+/", "\xfb\xff\xbf"}, {"AA==", std::string(1, '\0')},
  };
  for (const auto& [text, bytes] : valid) {
    auto out = decode_strict_base64(text);
    ASSERT_TRUE(out) << text;
    EXPECT_EQ(std::string(out->begin(), out->end()), bytes);
  }
  const std::string invalid[] = {
      "QQ",        // padding left out
      "QUI",       // padding left out
      "QR==",      // unused bits set
      "QUJ=",      // unused bits set
      "Q===",      // too much padding
      "QQ=A",      // padding inside
      "QQ==QQ==",  // padding before the end
      "QU JD",     // a blank
      "QUJD\n",    // a line break
      "QUJD\r\nQUJD",
      "-_-_",      // URL-safe alphabet
      "QUJD=",
      "====",
      "QU\xc3\xbf",          // "QU" and a two-byte character, once read as "QU//"
      "QUJ\xff",              // a byte above 0x7F in place of a symbol
      "\x80\x80\x80\x80",
      "QQ\xbd=",
      std::string("QU\0D", 4),  // a NUL byte
  };
  for (const auto& text : invalid) {
    EXPECT_FALSE(is_canonical_base64(text)) << text;
    EXPECT_FALSE(decode_strict_base64(text)) << text;
  }
  for (const auto& [text, bytes] : valid) EXPECT_TRUE(is_canonical_base64(text)) << text;
  // Every byte in the place of the last symbol: only the alphabet passes.
  const std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int b = 0; b < 256; ++b) {
    const std::string text = "QUJ" + std::string(1, char(b));
    const bool in_alphabet = alphabet.find(char(b)) != std::string_view::npos;
    EXPECT_EQ(bool(decode_strict_base64(text)), in_alphabet) << "byte " << b;
  }
}

// The export path's own decoder reads the text in place and checks every byte
// against the alphabet itself: bytes 0x80 to 0xFF are no base64 symbol.
TEST(ExportPayload, CanonicalStandardBase64OnlyAndTheLimit) {
  const std::pair<std::string, std::string> valid[] = {
      {"", ""}, {"QQ==", "A"}, {"QUI=", "AB"}, {"QUJD", "ABC"}, {"+/+/", "\xfb\xff\xbf"}, {"AA==", std::string(1, '\0')},
      {"QUJDREVG", "ABCDEF"},
  };
  for (const auto& [text, bytes] : valid) {
    auto out = decode_export_payload(text, 100);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(out)) << text;
    const auto& got = std::get<std::vector<std::uint8_t>>(out);
    EXPECT_EQ(std::string(got.begin(), got.end()), bytes);
  }
  const std::string invalid[] = {
      "QQ", "QUI", "QR==", "QUJ=", "Q===", "QQ=A", "QQ==QQ==", "QU JD", "QUJD\n", "QUJD\r\nQUJD", "-_-_", "QUJD=",
      "====", "QU\xff=", "\x03\xa5\x51\xfa", "QUJ\x80", std::string("QU\0D", 4),
  };
  for (const auto& text : invalid) {
    auto out = decode_export_payload(text, 100);
    ASSERT_TRUE(std::holds_alternative<PayloadError>(out)) << text;
    EXPECT_EQ(std::get<PayloadError>(out), PayloadError::NotBase64) << text;
  }
  // Validity first, then the size: an invalid text over the limit is invalid.
  EXPECT_EQ(std::get<PayloadError>(decode_export_payload("QUJDRA==", 3)), PayloadError::TooLarge);
  EXPECT_EQ(std::get<PayloadError>(decode_export_payload("QUJDR!==", 3)), PayloadError::NotBase64);
  EXPECT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(decode_export_payload("QUJD", 3)));
}

struct ExportTest : ::testing::Test {
  ManagedOrigin origin = managed_origin_on_8123();
  ExportSaveState state;
  Services fakes;
  DesktopServices services = fakes.bind();
  ScratchDir dir;
  std::optional<std::string> page = std::string(kManagedPage);

  velta::Answer choose(const std::filesystem::path& chosen, const std::string& filename = "report.pdf") {
    fakes.dialogs.script(Single{DialogPath::path(chosen)});
    return pick_export_path(page, origin, state, filename, services);
  }
  velta::Answer write(const std::string& path, const std::string& base64 = "QUJD") {
    return write_export_file(page, origin, state, path, base64);
  }
};

TEST_F(ExportTest, ChoiceAdmitsExactlyOneWrite) {
  const auto target = dir / "out.txt";
  EXPECT_EQ(choose(target).json, target.string());
  EXPECT_EQ(write(target.string()).json, target.string());
  EXPECT_EQ(read_file(target), "ABC");
  EXPECT_EQ(error_of(write(target.string())), "the destination was not chosen in a save dialog");
}

TEST_F(ExportTest, EveryFailedAttemptSpendsTheChoice) {
  const auto target = dir / "out.txt";
  struct Case {
    std::string base64;
    std::function<void()> before;
    std::string error;
  };
  const Case cases[] = {
      {"QUJD\n", [] {}, "the artifact payload was not valid base64"},
      {"QQ", [] {}, "the artifact payload was not valid base64"},
      {"QUJD", [&] { std::filesystem::remove_all(dir / "gone"); }, "the chosen folder no longer exists"},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(dir / "gone");
    const auto path = c.error == "the chosen folder no longer exists" ? dir / "gone" / "x.txt" : target;
    choose(path);
    c.before();
    EXPECT_EQ(error_of(write(path.string(), c.base64)), c.error);
    EXPECT_EQ(error_of(write(path.string())), "the destination was not chosen in a save dialog");
    EXPECT_FALSE(std::filesystem::exists(path)) << "no file touched";
  }
}

TEST_F(ExportTest, UnwritableLocationIsReportedAndSpent) {
  std::filesystem::create_directory(dir / "folder.txt");
  choose(dir / "folder.txt");
  EXPECT_EQ(error_of(write((dir / "folder.txt").string())), "the artifact could not be written to the chosen location");
  EXPECT_EQ(error_of(write((dir / "folder.txt").string())), "the destination was not chosen in a save dialog");
}

TEST_F(ExportTest, SpellingsOfTheSamePathMatch) {
  const auto target = dir / "same.txt";
  const std::string spellings[] = {dir.path().string() + "//same.txt", dir.path().string() + "/./same.txt"};
  for (const auto& spelled : spellings) {
    choose(target);
    EXPECT_EQ(write(spelled).json, spelled);
  }
  // A trailing separator names the same choice too, though no file can be
  // written under that spelling.
  choose(target);
  EXPECT_EQ(error_of(write(target.string() + "/")), "the artifact could not be written to the chosen location");
  EXPECT_EQ(error_of(write(target.string())), "the destination was not chosen in a save dialog");
  choose(target);
  choose(target);  // chosen twice before writing: still one write
  EXPECT_TRUE(write(target.string()).json.is_string());
  EXPECT_EQ(error_of(write(target.string())), "the destination was not chosen in a save dialog");
  EXPECT_EQ(error_of(write((dir / "other.txt").string())), "the destination was not chosen in a save dialog");
}

// An existing file at the chosen path is replaced whole, keeping its
// permissions; the content arrives under its name by a rename, so a failed
// write never leaves it half written, and no temporary file stays behind.
TEST_F(ExportTest, ExistingFileIsReplacedKeepingItsMode) {
  const auto target = dir / "keep.txt";
  write_file(target, "old contents that are longer");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const mode_t old_umask = ::umask(077);  // the kept mode is not narrowed by the umask
  choose(target);
  EXPECT_TRUE(write(target.string(), "bmV3").json.is_string());
  ::umask(old_umask);
  struct stat after {};
  ::stat(target.c_str(), &after);
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(after.st_mode & 07777, 0640u);

  choose(target);
  EXPECT_TRUE(write(target.string(), "").json.is_string());
  EXPECT_EQ(read_file(target), "");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"keep.txt"});
}

// Whatever another local process does to the chosen path between the dialog
// and the write, the write is refused and goes nowhere else: a link, a FIFO
// or a hard link to another file planted at the name, or the chosen folder
// moved away and replaced by a link to another folder or by a new folder.
// Nothing outside the chosen folder changes and nothing is created there.
TEST_F(ExportTest, PlantedLinksSpecialFilesAndSwappedFoldersAreRefused) {
  namespace fs = std::filesystem;
  struct Row {
    const char* name;
    // Changes the chosen `target` in the folder `chosen`; `elsewhere` is
    // another folder holding the user's victim.txt.
    std::function<void(const fs::path& chosen, const fs::path& target, const fs::path& elsewhere)> plant;
    std::string error;
  };
  // Each regular file of a folder with its contents.
  const auto regular_files_in = [](const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.is_regular_file()) files[entry.path().filename()] = read_file(entry.path());
    return files;
  };
  const std::string not_written = "the artifact could not be written to the chosen location";
  const std::string folder_gone = "the chosen folder no longer exists";
  const Row rows[] = {
      {"a symbolic link to another file",
       [](const fs::path&, const fs::path& target, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "victim.txt", target);
       },
       not_written},
      {"a symbolic link to a file not yet made",
       [](const fs::path&, const fs::path& target, const fs::path& elsewhere) {
         fs::create_symlink(elsewhere / "created-through-link.txt", target);
       },
       not_written},
      {"a FIFO", [](const fs::path&, const fs::path& target, const fs::path&) { ::mkfifo(target.c_str(), 0600); },
       not_written},
      {"a hard link to another file",
       [](const fs::path&, const fs::path& target, const fs::path& elsewhere) {
         fs::create_hard_link(elsewhere / "victim.txt", target);
       },
       not_written},
      {"an existing file given a second name elsewhere",
       [](const fs::path&, const fs::path& target, const fs::path& elsewhere) {
         write_file(target, "chosen file");
         fs::create_hard_link(target, elsewhere / "second-name.txt");
       },
       not_written},
      {"the folder replaced by a link to another folder",
       [](const fs::path& chosen, const fs::path&, const fs::path& elsewhere) {
         fs::rename(chosen, chosen.string() + "-moved");
         fs::create_directory_symlink(elsewhere, chosen);
       },
       folder_gone},
      {"the folder replaced by a new folder",
       [](const fs::path& chosen, const fs::path&, const fs::path&) {
         fs::rename(chosen, chosen.string() + "-moved");
         fs::create_directory(chosen);
       },
       folder_gone},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path chosen = dir / ("chosen-" + std::to_string(n));
    const fs::path elsewhere = dir / ("elsewhere-" + std::to_string(n++));
    fs::create_directory(chosen);
    fs::create_directory(elsewhere);
    write_file(elsewhere / "victim.txt", "precious");
    const fs::path target = chosen / "victim.txt";
    choose(target);
    row.plant(chosen, target, elsewhere);
    const auto before = regular_files_in(elsewhere);
    EXPECT_EQ(error_of(write(target.string(), "c2VjcmV0")), row.error);
    EXPECT_EQ(regular_files_in(elsewhere), before) << "nothing outside the chosen folder changed";
    EXPECT_FALSE(fs::exists(elsewhere / "created-through-link.txt"));
    for (const auto& entry : fs::directory_iterator(chosen))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << "no temporary file left";
  }
}

// A folder reached through a link when it was chosen is still the chosen
// folder: the write goes there.
TEST_F(ExportTest, AFolderChosenThroughALinkIsWritten) {
  std::filesystem::create_directory(dir / "real");
  std::filesystem::create_directory_symlink(dir / "real", dir / "linked");
  choose(dir / "linked" / "out.txt");
  EXPECT_TRUE(write((dir / "linked" / "out.txt").string()).json.is_string());
  EXPECT_EQ(read_file(dir / "real" / "out.txt"), "ABC");
}

// A FIFO planted at the chosen path by a process that holds its read end
// open: the write is refused at once and nothing reaches the reader.
TEST_F(ExportTest, APlantedFifoWithAReaderGetsNothing) {
  const auto fifo = dir / "export.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  choose(fifo);
  EXPECT_EQ(error_of(write(fifo.string(), "c2VjcmV0")), "the artifact could not be written to the chosen location");
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0) << "no byte reached the planted reader";
  ::close(reader);
}

// With every write slot held by writes stuck in the kernel, a further write
// is refused at once (its choice spent) instead of waiting for a thread.
TEST_F(ExportTest, WritesBeyondTheInFlightLimitAreRefusedAtOnce) {
  const auto target = dir / "out.txt";
  std::vector<InFlightLimit::Slot> stuck;
  while (auto slot = export_write_limit().try_enter()) stuck.push_back(std::move(*slot));
  choose(target);
  EXPECT_EQ(error_of(write(target.string())), "the native file write failed");
  EXPECT_FALSE(std::filesystem::exists(target));
  stuck.pop_back();
  choose(target);
  EXPECT_TRUE(write(target.string()).json.is_string());
}

// ownerOnly: a new file, and an existing one, end up readable by the owner only.
TEST_F(ExportTest, OwnerOnlyFilesAreMode0600) {
  const auto fresh = dir / "mapping.json";
  const auto existing = dir / "old-mapping.json";
  write_file(existing, "old");
  ASSERT_EQ(::chmod(existing.c_str(), 0644), 0);
  const auto plain = dir / "plain.txt";
  const mode_t old_umask = ::umask(022);
  for (const auto& target : {fresh, existing}) {
    choose(target);
    EXPECT_TRUE(write_export_file(page, origin, state, target.string(), "QUJD", true).json.is_string());
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << target;
    EXPECT_EQ(read_file(target), "ABC");
  }
  choose(plain);
  EXPECT_TRUE(write(plain.string()).json.is_string());
  struct stat info {};
  ASSERT_EQ(::stat(plain.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u) << "without ownerOnly: 0666 before the umask";
  ::umask(old_umask);
}

TEST_F(ExportTest, PathsThatAreNotUtf8CannotBeWrittenByTheirText) {
  const auto odd = dir / "caf\xE9.txt";
  auto answer = choose(odd);
  EXPECT_EQ(answer.json, dir.path().string() + "/caf\uFFFD.txt");
  EXPECT_EQ(error_of(write(answer.json.get<std::string>())), "the destination was not chosen in a save dialog");
}

TEST_F(ExportTest, DialogDescriptionAndStartFolder) {
  std::filesystem::create_directory(dir / "downloads");
  write_file(dir / "downloads" / "report.pdf");
  fakes.downloads = dir / "downloads";
  choose(dir / "first.pdf", "../x/report.pdf");
  auto first = fakes.dialogs.file_options.back();
  EXPECT_EQ(first.title, "Save");
  EXPECT_TRUE(first.filters.empty());
  EXPECT_FALSE(first.parent_window);
  EXPECT_EQ(first.start_folder, dir / "downloads");
  EXPECT_EQ(first.file_name, "report (1).pdf");

  // The next dialog starts where the last choice was made.
  choose(dir / "second.pdf", "report.pdf");
  EXPECT_EQ(fakes.dialogs.file_options.back().start_folder, dir.path());
  EXPECT_EQ(fakes.dialogs.file_options.back().file_name, "report.pdf");

  // A cancel changes nothing.
  fakes.dialogs.script(Single{});
  std::filesystem::create_directory(dir / "elsewhere");
  EXPECT_EQ(pick_export_path(page, origin, state, "a.txt", services).json, nullptr);
  EXPECT_EQ(error_of(write((dir / "elsewhere").string())), "the destination was not chosen in a save dialog");
  choose(dir / "third.pdf", "a.txt");
  EXPECT_EQ(fakes.dialogs.file_options.back().start_folder, dir.path());
}

TEST_F(ExportTest, StartFolderFallsBackWhenTheRememberedOneIsGone) {
  std::filesystem::create_directory(dir / "remembered");
  std::filesystem::create_directory(dir / "downloads");
  choose(dir / "remembered" / "a.txt");
  std::filesystem::remove(dir / "remembered");
  fakes.downloads = dir / "downloads";
  EXPECT_EQ(*export_start_folder(state, services.download_folder), dir / "downloads");
  write_file(dir / "remembered", "now a file");
  EXPECT_EQ(*export_start_folder(state, services.download_folder), dir / "downloads");
  fakes.downloads = dir / "no-such-downloads";
  EXPECT_EQ(*export_start_folder(state, services.download_folder), std::nullopt);

  // Without any start folder the dialog gets the export name unchanged.
  choose(dir / "b.txt", " spaced:name.txt");
  EXPECT_EQ(fakes.dialogs.file_options.back().file_name, "spaced_name.txt");
  EXPECT_FALSE(fakes.dialogs.file_options.back().start_folder);
}

TEST_F(ExportTest, RefusalsAndFailures) {
  EXPECT_EQ(error_of(pick_export_path(std::string(kEmbeddedPage), origin, state, "", services)),
            "unmanaged webview origin");
  EXPECT_EQ(error_of(write_export_file(std::string(kEmbeddedPage), origin, state, "/x", "!")), "unmanaged webview origin");
  EXPECT_EQ(error_of(pick_export_path(page, origin, state, "dir/", services)), "the artifact name is not usable");
  EXPECT_TRUE(fakes.dialogs.calls.empty());

  fakes.dialogs.script(velta::DialogError("gone"));
  EXPECT_EQ(error_of(pick_export_path(page, origin, state, "a.txt", services)), "the native save dialog failed");
  fakes.dialogs.script(Single{DialogPath::url("smb://nas/a.txt")});
  EXPECT_EQ(error_of(pick_export_path(page, origin, state, "a.txt", services)), "the chosen location is not a local file");
  fakes.dialogs.script(Single{DialogPath::url("file://" + dir.path().string() + "/via%20url.txt")});
  EXPECT_EQ(pick_export_path(page, origin, state, "a.txt", services).json, (dir / "via url.txt").string());
}

TEST_F(ExportTest, PoisonedSaveStateRefusesBothCommands) {
  choose(dir / "a.txt");
  velta::poison_for_testing(state.lock);
  EXPECT_EQ(error_of(pick_export_path(page, origin, state, "a.txt", services)), "the save state is unavailable");
  EXPECT_EQ(error_of(write((dir / "a.txt").string())), "the save state is unavailable");
  EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
}

TEST_F(ExportTest, PoisonedAfterTheDialogRemembersNothing) {
  // The lock breaks while the dialog is open.
  struct PoisoningDialogs : ScriptedDialogs {
    ExportSaveState* state = nullptr;
    Single save_file(const velta::FileDialogOptions& o) override {
      velta::poison_for_testing(state->lock);
      return ScriptedDialogs::save_file(o);
    }
  } dialogs;
  dialogs.state = &state;
  dialogs.script(Single{DialogPath::path(dir / "a.txt")});
  services.dialogs = &dialogs;
  EXPECT_EQ(error_of(pick_export_path(page, origin, state, "a.txt", services)), "the save state is unavailable");
  auto locked = state.lock.lock();
  EXPECT_TRUE(locked.guard()->chosen.empty());
  EXPECT_FALSE(locked.guard()->last_folder);
}

TEST_F(ExportTest, DecodedSizeLimit) {
  // The product limit is 1 GiB; the check is the same for any limit.
  choose(dir / "at.bin");
  EXPECT_TRUE(write_export_file(page, origin, state, (dir / "at.bin").string(), "QUJD", false, 3).json.is_string());
  choose(dir / "over.bin");
  EXPECT_EQ(error_of(write_export_file(page, origin, state, (dir / "over.bin").string(), "QUJDRA==", false, 3)),
            "the artifact exceeds the 1 GiB limit");
  EXPECT_FALSE(std::filesystem::exists(dir / "over.bin"));
  EXPECT_EQ(error_of(write_export_file(page, origin, state, (dir / "over.bin").string(), "QUJD", false, 3)),
            "the destination was not chosen in a save dialog");
  EXPECT_EQ(kMaxExportBytes, 1073741824u);
}

}  // namespace
}  // namespace veskor
