// Decoding of the page's command arguments, with the exact error texts the
// page receives.
#include "lib/command_args.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "velta/headless_app.hpp"

namespace veskor {
namespace {

using nlohmann::json;

// Every call comes from window "main" with no page address, so calling_window succeeds unless a
// test clears the label.
velta::Invoke call_with(const char* command, json args) {
  velta::Invoke call;
  call.command = command;
  call.args = std::move(args);
  call.window_label = "main";
  return call;
}

// One decoder over one payload: the decoded value's JSON, or the error.
struct ArgCase {
  const char* what;
  json args;
  // Set for a case that must decode; unset for one that must fail with `error`.
  std::optional<json> value;
  // The exact text expected on failure; success cases leave it empty.
  std::string error;
};

template <class T>
json as_json(const T& value) {
  return json(value);
}
// A plain overload, preferred over the template for optional strings: an absent value compares as
// JSON null, matching the cases' json(nullptr).
json as_json(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }

// Runs every case against the named command with a fresh call built from its payload.
template <class Decode>
void run_cases(const char* command, const std::vector<ArgCase>& cases, Decode decode) {
  // ASSERT_TRUE inside this loop returns from run_cases, so a case that fails to decode skips the
  // cases after it, while the EXPECTs carry on.
  for (const auto& c : cases) {
    auto call = call_with(command, c.args);
    auto decoded = decode(call);
    if (c.value) {
      ASSERT_TRUE(decoded) << c.what << ": " << decoded.error;
      // The decoded value goes through as_json so strings, booleans, lists and optional strings
      // all compare as JSON.
      EXPECT_EQ(as_json(*decoded), *c.value) << c.what;
      EXPECT_TRUE(decoded.error.empty()) << c.what;
    } else {
      EXPECT_FALSE(decoded) << c.what;
      EXPECT_EQ(decoded.error, c.error) << c.what;
    }
  }
}

TEST(CommandArgs, StringArgument) {
  // Each error starts with "invalid args `<key>` for command `<command>`: " and then names the
  // fault; a payload that is not an object reads as missing the key, and the key match is
  // case-sensitive.
  run_cases("write_clipboard_text",
            {
                {"present", {{"text", "hello"}}, json("hello"), ""},
                {"empty text is a string", {{"text", ""}}, json(""), ""},
                {"extra keys ignored", {{"text", "x"}, {"other", 1}}, json("x"), ""},
                {"missing", json::object(), std::nullopt,
                 "invalid args `text` for command `write_clipboard_text`: command write_clipboard_text missing "
                 "required key text"},
                {"other key only", {{"Text", "x"}}, std::nullopt,
                 "invalid args `text` for command `write_clipboard_text`: command write_clipboard_text missing "
                 "required key text"},
                {"payload not an object", json::array({"x"}), std::nullopt,
                 "invalid args `text` for command `write_clipboard_text`: command write_clipboard_text missing "
                 "required key text"},
                {"null", {{"text", nullptr}}, std::nullopt,
                 "invalid args `text` for command `write_clipboard_text`: invalid type: null, expected a string"},
                {"number", {{"text", 5}}, std::nullopt,
                 "invalid args `text` for command `write_clipboard_text`: invalid type: integer `5`, expected a "
                 "string"},
                {"array", {{"text", json::array()}}, std::nullopt,
                 "invalid args `text` for command `write_clipboard_text`: invalid type: sequence, expected a "
                 "string"},
            },
            [](const velta::Invoke& call) { return string_arg(call, "text"); });
}

TEST(CommandArgs, BoolArgument) {
  // Only JSON booleans decode: the string "true" and the integer 1 are refused, with the value's
  // type and text in the message.
  run_cases("set_integration_enabled",
            {
                {"true", {{"enabled", true}}, json(true), ""},
                {"false", {{"enabled", false}}, json(false), ""},
                {"missing", json::object(), std::nullopt,
                 "invalid args `enabled` for command `set_integration_enabled`: command set_integration_enabled "
                 "missing required key enabled"},
                {"string", {{"enabled", "true"}}, std::nullopt,
                 "invalid args `enabled` for command `set_integration_enabled`: invalid type: string \"true\", "
                 "expected a boolean"},
                {"number", {{"enabled", 1}}, std::nullopt,
                 "invalid args `enabled` for command `set_integration_enabled`: invalid type: integer `1`, "
                 "expected a boolean"},
            },
            [](const velta::Invoke& call) { return bool_arg(call, "enabled"); });
}

TEST(CommandArgs, StringListArgument) {
  // Every item must be a string, so one floating-point item fails the whole list; an empty list
  // decodes.
  run_cases("pick_document_file",
            {
                {"list", {{"extensions", {"pdf", "txt"}}}, json({"pdf", "txt"}), ""},
                {"empty list", {{"extensions", json::array()}}, json::array(), ""},
                {"string instead of a list", {{"extensions", "pdf"}}, std::nullopt,
                 "invalid args `extensions` for command `pick_document_file`: invalid type: string \"pdf\", "
                 "expected a sequence"},
                {"object instead of a list", {{"extensions", {{"a", 1}}}}, std::nullopt,
                 "invalid args `extensions` for command `pick_document_file`: invalid type: map, expected a "
                 "sequence"},
                {"item of the wrong type", {{"extensions", {"pdf", 2.5}}}, std::nullopt,
                 "invalid args `extensions` for command `pick_document_file`: invalid type: floating point `2.5`, "
                 "expected a string"},
                {"missing", json::object(), std::nullopt,
                 "invalid args `extensions` for command `pick_document_file`: command pick_document_file missing "
                 "required key extensions"},
            },
            [](const velta::Invoke& call) { return string_list_arg(call, "extensions"); });
}

TEST(CommandArgs, OptionalStringArgument) {
  // Absent and null both decode to none; only a value that is neither null nor a string is an
  // error.
  run_cases("check_for_update",
            {
                {"absent", json::object(), json(nullptr), ""},
                {"null", {{"language", nullptr}}, json(nullptr), ""},
                {"string", {{"language", "de-DE"}}, json("de-DE"), ""},
                {"boolean", {{"language", false}}, std::nullopt,
                 "invalid args `language` for command `check_for_update`: invalid type: boolean `false`, expected "
                 "a string"},
            },
            [](const velta::Invoke& call) { return optional_string_arg(call, "language"); });
}

TEST(CommandArgs, CallingWindow) {
  auto call = call_with("get_api_token", json::object());
  auto window = calling_window(call);
  ASSERT_TRUE(window);
  EXPECT_EQ(*window, "main");
  // An empty window label is taken as a call from no webview window.
  call.window_label.clear();
  window = calling_window(call);
  EXPECT_FALSE(window);
  EXPECT_EQ(window.error, "current webview is not a WebviewWindow");
}

// A state type put in the registry, set against one that never is.
struct Registered {
  int value = 0;
};
struct NeverRegistered {};

TEST(CommandArgs, StateParameterNamesTheFieldAndTheCommand) {
  auto registry = std::make_shared<velta::StateRegistry>();
  registry->manage(std::make_shared<Registered>(Registered{7}));
  velta::HeadlessApp headless(registry);
  const auto app = headless.handle();
  const auto call = call_with("get_api_token", json::object());

  auto found = managed_state<Registered>(app, call, "state");
  ASSERT_TRUE(found);
  // The found value is the registered object itself, so its 7 comes back.
  EXPECT_EQ((*found)->value, 7);

  // The error names the field and the command as the page sees them; the field text is the one
  // passed in, not derived from the type.
  auto missing = managed_state<NeverRegistered>(app, call, "origin");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error,
            "state not managed for field `origin` on command `get_api_token`. You must call `.manage()` before "
            "using this command");
}

}  // namespace
}  // namespace veskor
