// The desktop handlers' parameters, decoded in declared order before the
// origin rule: the argument error wins over the origin error, and a page
// outside the managed origin gets nothing else. Driven without a display.
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <gtest/gtest.h>

#include "desktop_commands/export_commands.hpp"
#include "lib/app_state.hpp"
#include "lib/command_table.hpp"
#include "velta/headless_app.hpp"

namespace veskor {
namespace {

using nlohmann::json;

// Default page for call(). It reaches argument decoding, but with no origin stored it is still
// refused by the origin rule for write_export_file once the arguments decode (see the ownerOnly
// test).
constexpr const char* kEmbeddedPage = "velta://localhost/index.html";

// One row per command: arguments that decode cleanly, and the page keys in the order they are
// decoded, so keys.front() names the key whose error must be reported first.
struct CommandCase {
  std::string_view name;
  json valid_args;             // well-formed arguments
  std::vector<std::string> keys;  // page argument keys in declared order
};

// Valid arguments are only ever sent from an off-origin page or with the first key broken, so no
// handler body runs on them here. The last three rows take no page arguments.
const CommandCase kCases[] = {
    {"pick_document_file", {{"extensions", {"pdf"}}}, {"extensions"}},
    {"pick_document_files", {{"extensions", {"pdf"}}}, {"extensions"}},
    {"pick_document_folder", {{"extensions", {"pdf"}}}, {"extensions"}},
    {"read_document_file", {{"path", "/etc/hostname.txt"}}, {"path"}},
    {"pick_export_path", {{"filename", "a.txt"}}, {"filename"}},
    {"write_export_file", {{"path", "/tmp/a.txt"}, {"contentsBase64", "QQ=="}}, {"path", "contentsBase64"}},
    {"show_confirmation", {{"message", "Sure?"}}, {"message"}},
    {"write_clipboard_text", {{"text", "x"}}, {"text"}},
    {"open_external_url", {{"url", "https://veskor.app/"}}, {"url"}},
    {"open_logs_directory", json::object(), {}},
    {"open_data_directory", json::object(), {}},
    {"restart_application", json::object(), {}},
};

class DesktopHandlerArgs : public ::testing::Test {
 protected:
  // Gives a fresh registry with both states managed and no origin stored. WindowAndStatesComeFirst
  // builds one without ExportSaveState to reach the state error.
  std::shared_ptr<velta::StateRegistry> registry() {
    auto r = std::make_shared<velta::StateRegistry>();
    r->manage(std::make_shared<ManagedOrigin>());
    r->manage(std::make_shared<ExportSaveState>());
    return r;
  }

  // Calls the row's handler in place and answers what it answered.
  static std::string call(velta::HeadlessApp& app, std::string_view name, json args,
                          std::string label = "main", std::string page = kEmbeddedPage) {
    // Finds the table row by name; if the same name appeared twice, the later row would win. An
    // unknown name yields "<no row>", so the comparison fails instead of dereferencing null.
    const CommandRow* row = nullptr;
    for (const auto& r : desktop_command_rows())
      if (r.name == name) row = &r;
    if (!row) return "<no row>";
    // Stays "<unanswered>" if the handler does not call the responder before returning, which
    // makes such a case fail visibly.
    std::string got = "<unanswered>";
    velta::Invoke invoke;
    invoke.command = std::string(name);
    invoke.args = std::move(args);
    invoke.window_label = std::move(label);
    invoke.page_url = std::move(page);
    // An error yields the bare message, and a success yields "ok " plus the JSON, so a success can
    // never equal an expected error text.
    invoke.responder = velta::Responder([&](velta::Answer a) {
      got = a.kind == velta::Answer::Kind::Error ? a.error : "ok " + a.json.dump();
    });
    auto handle = app.handle();
    row->handler(handle, invoke);
    // Drops the responder, and with it the lambda holding a reference to `got`, before the local
    // is returned.
    invoke.responder = {};
    return got;
  }
};

TEST_F(DesktopHandlerArgs, ArgumentErrorsComeBeforeTheOriginRule) {
  velta::HeadlessApp app(registry());
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.name));
    const std::string command(c.name);
    // A page off both origins: the embedded page may ask for the failure
    // screen's commands while no origin is stored.
    EXPECT_EQ(call(app, c.name, c.valid_args, "main", "https://evil.example/"), "unmanaged webview origin");
    // Commands without page arguments have no argument error to order against the origin rule, so
    // only the refusal above applies to them.
    if (c.keys.empty()) continue;
    // Only the first declared key is checked. For write_export_file an empty object reports
    // `path`, not `contentsBase64`.
    const std::string first = c.keys.front();
    EXPECT_EQ(call(app, c.name, json::object()),
              "invalid args `" + first + "` for command `" + command + "`: command " + command +
                  " missing required key " + first);
    json wrong = c.valid_args;
    wrong[first] = 42;
    // rfind(prefix, 0) == 0 is a starts-with test. The text after "expected " depends on the key's
    // type, for example "a sequence" for extensions.
    EXPECT_EQ(call(app, c.name, wrong).rfind("invalid args `" + first + "` for command `" + command +
                                             "`: invalid type: integer `42`, expected ", 0),
              0u);
    // A null value is an argument error, not an absent key; only the prefix is checked.
    json null_arg = c.valid_args;
    null_arg[first] = nullptr;
    EXPECT_EQ(call(app, c.name, null_arg).rfind("invalid args `" + first + "`", 0), 0u);
  }
}

// With path present, the missing contentsBase64 is reported. With path absent and contentsBase64
// of the wrong type, path is reported, so decoding stops at the first failing key in declared
// order.
TEST_F(DesktopHandlerArgs, LaterKeysAreDecodedAfterEarlierOnes) {
  velta::HeadlessApp app(registry());
  EXPECT_EQ(call(app, "write_export_file", {{"path", "/tmp/a.txt"}}),
            "invalid args `contentsBase64` for command `write_export_file`: command write_export_file missing "
            "required key contentsBase64");
  EXPECT_EQ(call(app, "write_export_file", {{"contentsBase64", 1}}),
            "invalid args `path` for command `write_export_file`: command write_export_file missing required key path");
  EXPECT_EQ(call(app, "pick_document_file", {{"extensions", "pdf"}}),
            "invalid args `extensions` for command `pick_document_file`: invalid type: string \"pdf\", expected a "
            "sequence");
  // A list holding a non-string element is refused like a non-list value.
  EXPECT_EQ(call(app, "pick_document_file", {{"extensions", {"pdf", 1}}}).rfind("invalid args `extensions`", 0), 0u);
}

// Unlike the required keys at the null check above, a null ownerOnly decodes and passes on to the
// origin rule, as true and false do; only a non-boolean is an argument error.
TEST_F(DesktopHandlerArgs, OwnerOnlyIsAnOptionalBooleanDecodedLast) {
  velta::HeadlessApp app(registry());
  const json base = {{"path", "/tmp/a.txt"}, {"contentsBase64", "QQ=="}};
  for (const json& owner_only : {json(true), json(false), json(nullptr)}) {
    json args = base;
    args["ownerOnly"] = owner_only;
    EXPECT_EQ(call(app, "write_export_file", args), "unmanaged webview origin") << owner_only;
  }
  json wrong = base;
  wrong["ownerOnly"] = "yes";
  EXPECT_EQ(call(app, "write_export_file", wrong),
            "invalid args `ownerOnly` for command `write_export_file`: invalid type: string \"yes\", expected a "
            "boolean");
}

// A long base64 text kept in the request body reaches the command as its
// argument, read in place.
TEST_F(DesktopHandlerArgs, ContentKeptInTheBodyIsWritten) {
  // Stores origin port 4321 so that the page below, on that port, passes the origin rule. The
  // lock's scope closes before the app is built.
  auto r = registry();
  {
    auto locked = r->try_get<ManagedOrigin>()->handle->lock();
    *locked.guard() = ManagedOriginValue{"id", 4321};
  }
  velta::HeadlessApp app(r);
  // mkdtemp fills in the XXXXXX in place, so dir_template then holds the created folder's path.
  char dir_template[] = "/tmp/veskor-body-XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::filesystem::path target = std::filesystem::path(dir_template) / "big.txt";
  {
    // Records target as chosen, as a save dialog would, so the write is admitted without one.
    auto locked = r->try_get<ExportSaveState>()->lock.lock();
    locked.guard()->chosen.insert(export_choice(target));
  }
  std::string base64;
  // 40000 copies of "QUJD" make 160000 base64 characters, which decode to 40000 copies of "ABC":
  // 120000 bytes, the size checked below.
  for (int i = 0; i < 40000; ++i) base64 += "QUJD";
  auto body = velta::parse_command_body(
      json{{"path", target.string()}, {"contentsBase64", base64}, {"ownerOnly", true}}.dump());
  // The long text must be kept among the body's strings; both args and strings are then handed to
  // the invoke.
  ASSERT_TRUE(body.strings.find("contentsBase64"));
  const CommandRow* row = nullptr;
  for (const auto& candidate : desktop_command_rows())
    if (candidate.name == "write_export_file") row = &candidate;
  ASSERT_NE(row, nullptr);
  std::string got;
  velta::Invoke invoke;
  invoke.command = "write_export_file";
  invoke.args = std::move(body.args);
  invoke.body_strings = std::move(body.strings);
  invoke.window_label = "main";
  invoke.page_url = "http://127.0.0.1:4321/";
  invoke.responder = velta::Responder([&](velta::Answer a) { got = a.kind == velta::Answer::Kind::Error ? a.error : a.json.dump(); });
  auto handle = app.handle();
  row->handler(handle, invoke);
  // Success answers the chosen path as a JSON string.
  EXPECT_EQ(got, json(target.string()).dump());
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 120000);
  // ownerOnly true gives mode 0600.
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  std::filesystem::remove_all(dir_template);
}

// An empty window label fails before any argument decoding, even for commands whose required keys
// are missing from the empty object.
TEST_F(DesktopHandlerArgs, WindowAndStatesComeFirst) {
  velta::HeadlessApp app(registry());
  for (const auto& c : kCases)
    EXPECT_EQ(call(app, c.name, json::object(), ""), "current webview is not a WebviewWindow") << c.name;

  // Without ExportSaveState, pick_export_path reports the unmanaged state rather than its missing
  // filename, so state lookup also precedes arguments.
  auto bare = std::make_shared<velta::StateRegistry>();
  bare->manage(std::make_shared<ManagedOrigin>());
  velta::HeadlessApp without_save_state(bare);
  EXPECT_EQ(call(without_save_state, "pick_export_path", json::object()),
            "state not managed for field `saveState` on command `pick_export_path`. You must call `.manage()` "
            "before using this command");
}

// With the stored origin matching the page, each error below comes from the command's own body,
// past every argument and origin check.
TEST_F(DesktopHandlerArgs, ManagedPageReachesTheBody) {
  auto r = registry();
  {
    auto locked = r->try_get<ManagedOrigin>()->handle->lock();
    *locked.guard() = ManagedOriginValue{"id", 4321};
  }
  velta::HeadlessApp app(r);
  const std::string page = "http://127.0.0.1:4321/";
  EXPECT_EQ(call(app, "read_document_file", {{"path", "/no/such/file.pdf"}}, "main", page),
            "selected file is unavailable");
  EXPECT_EQ(call(app, "open_external_url", {{"url", "http://veskor.app/"}}, "main", page),
            "external URL is not approved");
  // No path was chosen in this registry, so the write is refused.
  EXPECT_EQ(call(app, "write_export_file", {{"path", "/tmp/x"}, {"contentsBase64", ""}}, "main", page),
            "the destination was not chosen in a save dialog");
  // No dialog plug-in in a headless application: the dialog never answers.
  EXPECT_EQ(call(app, "show_confirmation", {{"message", "Sure?"}}, "main", page),
            "the native confirmation dialog failed");
}

}  // namespace
}  // namespace veskor
