// The dispatcher over the real command table, driven without a display:
// name matching, the boot and identity commands in both phases, the order of
// decoding before the origin rule, and one answer for every matched call.
#include "lib/command_dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "host_log_dir.hpp"
#include "lib/app_state.hpp"
#include "lib/command_args.hpp"
#include "velta/headless_app.hpp"
#include "velta/poison_mutex.hpp"

namespace veskor {
namespace {

::testing::Environment* const kHostLogDir = testing::add_file_environment(__FILE__, new testing::HostLogDir);

using nlohmann::json;
using veskor::testing::HostLogDir;

// The page the host embeds; admitted only before the backend has announced itself.
constexpr const char* kEmbeddedPage = "velta://localhost/index.html";
// On 4321, the port announce() sets by default; path and query do not affect admission.
constexpr const char* kManagedPage = "http://127.0.0.1:4321/documents?id=3";
// Loopback but another port, refused in both phases, so tests that use it see only decoding
// errors.
constexpr const char* kOtherLoopbackPage = "http://127.0.0.1:4999/";
// The one error text every origin refusal answers.
constexpr const char* kRefused = "unmanaged webview origin";

// One answer as the page would see it.
struct Got {
  bool ok = false;
  json value;  // the answer, or the error text as a string
  // Two answers are equal when both the ok flag and the JSON value match; an error compares by its
  // text.
  bool operator==(const Got&) const = default;
};
Got ok(json value) { return {true, std::move(value)}; }
Got err(std::string text) { return {false, json(std::move(text))}; }

std::ostream& operator<<(std::ostream& out, const Got& g) {
  return out << (g.ok ? "ok " : "err ") << g.value.dump();
}

// Collects every answer a call's responder delivers, from any thread.
class Answers {
 public:
  velta::Responder responder() {
    // The lambda holds `this`, so an Answers must outlive every delivery; each answer is added
    // under the mutex and wakes wait_for.
    return velta::Responder([this](velta::Answer a) {
      std::lock_guard lock(mutex_);
      got_.push_back(a.kind == velta::Answer::Kind::Error ? err(a.error) : ok(a.json));
      changed_.notify_all();
    });
  }
  std::vector<Got> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    // Waits at most 10 s and then gives whatever has arrived, so a missing answer shows as a short
    // list instead of a hang.
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return got_.size() >= count; });
    return got_;
  }
  std::vector<Got> now() {
    std::lock_guard lock(mutex_);
    return got_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Got> got_;
};

velta::Invoke make_call(std::string command, std::string page_url, Answers& answers, json args = json::object()) {
  velta::Invoke call;
  call.command = std::move(command);
  call.args = std::move(args);
  call.window_label = "main";
  // An empty page_url is passed through as it is; the phase table expects it refused in both
  // phases.
  call.page_url = std::move(page_url);
  call.responder = answers.responder();
  return call;
}

// The host's state objects as start-up registers them.
struct HostState {
  ManagedOrigin origin;
  // ready and failure are kept here as shared pointers so tests can change the flag and the
  // recorded reason after registering them.
  std::shared_ptr<BackendReady> ready = std::make_shared<BackendReady>();
  std::shared_ptr<BackendFailure> failure = std::make_shared<BackendFailure>();
  std::shared_ptr<velta::StateRegistry> registry = std::make_shared<velta::StateRegistry>();

  HostState() {
    // The registry gets a copy of `origin`; announce() writes through `origin.handle`, and the
    // phase test expects the commands to see that write, so the copy shares the handle.
    registry->manage(std::make_shared<ManagedOrigin>(origin));
    registry->manage(ready);
    registry->manage(std::make_shared<BackendToken>(BackendToken{"api-token"}));
    registry->manage(std::make_shared<BackendLaunchIdentity>(BackendLaunchIdentity{"startup-identity"}));
    registry->manage(failure);
  }
  // Sets identity and port under the origin lock; from then on only pages on that loopback port
  // are admitted.
  void announce(std::uint16_t port = 4321, std::string identity = "announced-identity") {
    *origin.handle->lock().guard() = ManagedOriginValue{std::move(identity), port};
  }
};

class Dispatcher : public ::testing::Test {
 protected:
  // Dispatches one call, lets it go as the channel does, and gives every
  // answer it received.
  std::vector<Got> answers_of(const std::string& command, const std::string& page_url,
                              json args = json::object()) {
    return answers_of(app_, command, page_url, std::move(args));
  }
  static std::vector<Got> answers_of(velta::AppHandle& app, const std::string& command, const std::string& page_url,
                                     json args = json::object()) {
    Answers answers;
    {
      // The call goes out of scope before the answers are read, as it would on leaving the
      // channel, so any answer tied to its end is counted too.
      auto call = make_call(command, page_url, answers, std::move(args));
      EXPECT_TRUE(invoke_handler(app, call)) << command;
    }
    return answers.now();
  }
  Got answer_of(const std::string& command, const std::string& page_url) {
    auto got = answers_of(command, page_url);
    EXPECT_EQ(got.size(), 1u) << command << " from " << page_url;
    // With no answer a default Got comes back, which matches none of the expected answers.
    return got.empty() ? Got{} : got.front();
  }

  HostState state_;
  velta::HeadlessApp headless_{state_.registry};
  velta::AppHandle app_ = headless_.handle();
};

TEST_F(Dispatcher, MatchesNamesExactlyAndLeavesOtherNamesUnanswered) {
  struct NameCase {
    std::string name;
    bool handled;
  };
  // Matching is exact and case-sensitive with no trimming: case changes, spaces, a trailing
  // newline, an embedded NUL (the 14-character string), prefixes, extensions and camel case all go
  // unhandled.
  const std::vector<NameCase> cases = {
      {"get_api_token", true},
      {"get_launch_identity", true},
      {"is_backend_ready", true},
      {"get_backend_failure", true},
      {"frontend_booted", true},
      {"Get_api_token", false},
      {"GET_API_TOKEN", false},
      {"is_Backend_ready", false},
      {"get_api_token ", false},
      {" get_api_token", false},
      {"frontend_booted\n", false},
      {"get_api_tokenx", false},
      {"get_api_toke", false},
      {"frontend_booteds", false},
      {std::string("get_api_token\0", 14), false},
      {"", false},
      {"plugin:app|version", false},
      {"getApiToken", false},
  };
  for (const auto& c : cases) {
    Answers answers;
    auto call = make_call(c.name, kEmbeddedPage, answers);
    // Handled means invoke_handler returned true and exactly one answer came.
    EXPECT_EQ(invoke_handler(app_, call), c.handled) << '"' << c.name << '"';
    if (c.handled) {
      EXPECT_EQ(answers.now().size(), 1u) << c.name;
    } else {
      // Unanswered, and still the channel's to answer.
      EXPECT_TRUE(answers.now().empty()) << c.name;
      // invoke_handler left the responder unused, so the channel can still reject with its own
      // not-found text, which arrives as the only answer.
      EXPECT_TRUE(call.responder.reject("Command " + c.name + " not found")) << c.name;
      EXPECT_EQ(answers.now(), std::vector<Got>{err("Command " + c.name + " not found")}) << c.name;
    }
  }
}

struct PhaseCase {
  const char* command;
  const char* page;
  Got boot;     // before the backend announced itself
  Got managed;  // after it announced 127.0.0.1:4321
};

TEST_F(Dispatcher, BootAndIdentityCommandsInBothPhases) {
  const std::vector<PhaseCase> cases = {
      {"get_api_token", kEmbeddedPage, err(kRefused), err(kRefused)},
      {"get_api_token", kManagedPage, err(kRefused), ok("api-token")},
      {"get_api_token", "http://127.1:4321/", err(kRefused), ok("api-token")},
      {"get_api_token", kOtherLoopbackPage, err(kRefused), err(kRefused)},
      {"get_launch_identity", kEmbeddedPage, err(kRefused), err(kRefused)},
      {"get_launch_identity", kManagedPage, err(kRefused), ok("announced-identity")},
      {"is_backend_ready", kEmbeddedPage, ok(false), err(kRefused)},
      {"is_backend_ready", "velta://velta.localhost/", ok(false), err(kRefused)},
      {"is_backend_ready", "http://velta.localhost:8080/", err(kRefused), err(kRefused)},
      {"is_backend_ready", kManagedPage, err(kRefused), ok(false)},
      {"is_backend_ready", "https://example.com/", err(kRefused), err(kRefused)},
      {"get_backend_failure", kEmbeddedPage, ok(nullptr), err(kRefused)},
      {"get_backend_failure", kManagedPage, err(kRefused), ok(nullptr)},
      {"frontend_booted", kEmbeddedPage, ok(nullptr), err(kRefused)},
      {"frontend_booted", kManagedPage, err(kRefused), ok(nullptr)},
      {"frontend_booted", "", err(kRefused), err(kRefused)},
  };
  for (const auto& c : cases) EXPECT_EQ(answer_of(c.command, c.page), c.boot) << c.command << " " << c.page;
  // One switch of phase; the same cases are asked again.
  state_.announce();
  for (const auto& c : cases) EXPECT_EQ(answer_of(c.command, c.page), c.managed) << c.command << " " << c.page;
}

TEST_F(Dispatcher, PoisonedOriginLockRefusesEveryRuledCommand) {
  // A poisoned origin lock refuses in either phase instead of answering.
  velta::poison_for_testing(*state_.origin.handle);
  for (const char* command :
       {"get_api_token", "get_launch_identity", "is_backend_ready", "get_backend_failure", "frontend_booted"})
    for (const char* page : {kEmbeddedPage, kManagedPage})
      EXPECT_EQ(answer_of(command, page), err(kRefused)) << command << " " << page;
}

TEST_F(Dispatcher, BackendReadyAnswersTheFlagAsItChanges) {
  state_.announce();
  EXPECT_EQ(answer_of("is_backend_ready", kManagedPage), ok(false));
  // The flag is read on each call, not kept from an earlier answer.
  state_.ready->ready = true;
  EXPECT_EQ(answer_of("is_backend_ready", kManagedPage), ok(true));
  state_.ready->ready = false;
  EXPECT_EQ(answer_of("is_backend_ready", kManagedPage), ok(false));
}

TEST_F(Dispatcher, BackendFailureAnswersTheRecordedReasonOrNull) {
  *state_.failure->lock.lock().guard() = "engine_import_timeout";
  EXPECT_EQ(answer_of("get_backend_failure", kEmbeddedPage), ok("engine_import_timeout"));
  // A poisoned failure lock answers null, not an error.
  velta::poison_for_testing(state_.failure->lock);
  EXPECT_EQ(answer_of("get_backend_failure", kEmbeddedPage), ok(nullptr));
}

TEST_F(Dispatcher, FrontendBootedLogsOnceForEachAcceptedCall) {
  // The log line counts accepted beacons only: a refused call (the managed page before announce,
  // the embedded page after it) adds none.
  const std::string line = "Frontend boot beacon received";
  const auto before = HostLogDir::count(line);
  EXPECT_EQ(answer_of("frontend_booted", kEmbeddedPage), ok(nullptr));
  EXPECT_EQ(HostLogDir::count(line), before + 1);
  EXPECT_EQ(answer_of("frontend_booted", kManagedPage), err(kRefused));
  EXPECT_EQ(HostLogDir::count(line), before + 1);
  state_.announce();
  EXPECT_EQ(answer_of("frontend_booted", kManagedPage), ok(nullptr));
  EXPECT_EQ(answer_of("frontend_booted", kEmbeddedPage), err(kRefused));
  EXPECT_EQ(HostLogDir::count(line), before + 2);
}

TEST_F(Dispatcher, ExtraPayloadKeysAreIgnored) {
  state_.announce();
  // Payload keys the command does not declare, even one named `token`, change nothing.
  EXPECT_EQ(answers_of("get_api_token", kManagedPage, {{"token", "forged"}, {"x", 1}}),
            std::vector<Got>{ok("api-token")});
}

// Parameters are decoded in declared order, and all of them before the rule:
// a refused page with a broken call hears about the broken call.
TEST_F(Dispatcher, DecodingErrorsComeInDeclaredOrderAndBeforeTheOriginRule) {
  // The calling window is decoded first, so a missing window hides every state and origin problem.
  const std::string not_window = kNotAWebviewWindow;
  auto missing = [](const char* field, const char* command) { return err(state_not_managed(field, command)); };

  {  // no window beats everything else
    Answers answers;
    {
      auto call = make_call("get_api_token", kEmbeddedPage, answers);
      call.window_label.clear();
      EXPECT_TRUE(invoke_handler(app_, call));
    }
    EXPECT_EQ(answers.now(), std::vector<Got>{err(not_window)});
  }

  struct OrderCase {
    const char* command;
    Got nothing_registered;
    Got only_origin_registered;
  };
  // get_api_token and get_launch_identity first decode the state named `state`; is_backend_ready
  // and get_backend_failure decode `origin` first and `state` after it; frontend_booted decodes
  // only `origin`, so once that is registered it reaches the rule and is refused.
  const std::vector<OrderCase> cases = {
      {"get_api_token", missing("state", "get_api_token"), missing("state", "get_api_token")},
      {"get_launch_identity", missing("state", "get_launch_identity"), missing("state", "get_launch_identity")},
      {"is_backend_ready", missing("origin", "is_backend_ready"), missing("state", "is_backend_ready")},
      {"get_backend_failure", missing("origin", "get_backend_failure"), missing("state", "get_backend_failure")},
      {"frontend_booted", missing("origin", "frontend_booted"), err(kRefused)},
  };
  // An app with no state at all, so the first state parameter of each command fails.
  auto empty = std::make_shared<velta::StateRegistry>();
  velta::HeadlessApp bare(empty);
  auto bare_app = bare.handle();
  auto only_origin = std::make_shared<velta::StateRegistry>();
  // A default ManagedOrigin that was never announced.
  only_origin->manage(std::make_shared<ManagedOrigin>());
  velta::HeadlessApp partial(only_origin);
  auto partial_app = partial.handle();
  const auto line_count = HostLogDir::lines().size();
  for (const auto& c : cases) {
    // A page no rule admits: only the decoding error can explain the answer.
    EXPECT_EQ(answers_of(bare_app, c.command, kOtherLoopbackPage), std::vector<Got>{c.nothing_registered})
        << c.command;
    EXPECT_EQ(answers_of(partial_app, c.command, kOtherLoopbackPage), std::vector<Got>{c.only_origin_registered})
        << c.command;
  }
  // No handler body ran; the frontend_booted log line would otherwise have been written.
  EXPECT_EQ(HostLogDir::lines().size(), line_count) << "a refused or broken call did its work";
}

// Page arguments are decoded before the rule too, so a refused page with a
// broken argument hears about the argument.
TEST_F(Dispatcher, ArgumentErrorsComeBeforeTheOriginError) {
  // Guards the test against the command leaving the desktop table.
  ASSERT_NE(find_command_row(desktop_command_rows(), "write_clipboard_text"), nullptr);
  const std::string prefix = "invalid args `text` for command `write_clipboard_text`: ";
  // Both calls come from the embedded page, yet the answer is the argument error alone.
  EXPECT_EQ(answers_of("write_clipboard_text", kEmbeddedPage),
            std::vector<Got>{err(prefix + "command write_clipboard_text missing required key text")});
  EXPECT_EQ(answers_of("write_clipboard_text", kEmbeddedPage, {{"text", 7}}),
            std::vector<Got>{err(prefix + "invalid type: integer `7`, expected a string")});
}

TEST_F(Dispatcher, CommandNamesAreUniqueAcrossTheTables) {
  std::set<std::string_view> seen;
  // Both tables together: a name may appear only once across them.
  for (auto rows : {shell_command_rows(), desktop_command_rows()})
    for (const auto& row : rows) {
      EXPECT_TRUE(seen.insert(row.name).second) << row.name;
      // find_command_row must return the very row, not an equal one elsewhere.
      EXPECT_EQ(find_command_row(rows, row.name), &row);
    }
}

// ---- Running rows: exactly one answer, wherever the row runs. ----

struct RowCase {
  const char* what;
  RunsOn runs;
  CommandHandlerFn handler;
  Got answer;
};

// Handlers for each way a row can misbehave: throwing, throwing a non-exception, answering then
// throwing, answering twice, and not answering.
void throws_runtime_error(velta::AppHandle&, velta::Invoke&) { throw std::runtime_error("disk on fire"); }
void throws_other(velta::AppHandle&, velta::Invoke&) { throw 42; }
void answers_then_throws(velta::AppHandle&, velta::Invoke& call) {
  call.responder.resolve("first");
  throw std::logic_error("late");
}
void answers_twice(velta::AppHandle&, velta::Invoke& call) {
  call.responder.resolve("first");
  call.responder.reject("second");
}
void never_answers(velta::AppHandle&, velta::Invoke&) {}

TEST_F(Dispatcher, EveryRunCallIsAnsweredExactlyOnce) {
  // A thrown exception answers "command probe failed: " plus its what() text, anything else thrown
  // answers without the suffix, the first answer wins over a later one or a later throw, and a
  // call dropped unanswered is rejected with the drop text.
  const std::vector<RowCase> cases = {
      {"inline, throws", RunsOn::Inline, throws_runtime_error, err("command probe failed: disk on fire")},
      {"main thread, throws", RunsOn::MainThread, throws_runtime_error, err("command probe failed: disk on fire")},
      {"task, throws", RunsOn::Task, throws_runtime_error, err("command probe failed: disk on fire")},
      {"inline, throws a non-exception", RunsOn::Inline, throws_other, err("command probe failed")},
      {"task, throws a non-exception", RunsOn::Task, throws_other, err("command probe failed")},
      {"inline, answers then throws", RunsOn::Inline, answers_then_throws, ok("first")},
      {"task, answers then throws", RunsOn::Task, answers_then_throws, ok("first")},
      {"main thread, answers twice", RunsOn::MainThread, answers_twice, ok("first")},
      {"task, answers twice", RunsOn::Task, answers_twice, ok("first")},
      {"inline, never answers", RunsOn::Inline, never_answers, err("the command was dropped without an answer")},
      {"task, never answers", RunsOn::Task, never_answers, err("the command was dropped without an answer")},
  };
  for (const auto& c : cases) {
    // The row is run directly, so its name need not be in any table.
    const CommandRow row{"probe", c.runs, c.handler};
    Answers answers;
    {
      auto call = make_call("probe", kManagedPage, answers);
      run_command_row(row, app_, call);
    }
    // At least one answer within 10 s; task rows answer from another thread.
    auto got = answers.wait_for(1);
    // Give a stray second answer the time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(answers.now(), std::vector<Got>{c.answer}) << c.what;
  }
}

// A task row gets the whole call on the blocking pool; the dispatcher returns
// before the handler has looked at anything.
struct TaskProbe {
  // Held closed until the test releases it, so the handler cannot go on before run_command_row has
  // returned.
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> ran;
  std::thread::id thread;
  bool on_main = true;
  std::string command, window, page;
  json args;
};
// probe_handler reaches the probe through this global; the test sets it and resets it to null at
// its end.
TaskProbe* g_probe = nullptr;

void probe_handler(velta::AppHandle& app, velta::Invoke& call) {
  g_probe->gate.wait();
  g_probe->thread = std::this_thread::get_id();
  g_probe->on_main = app.is_main_thread();
  g_probe->command = call.command;
  g_probe->window = call.window_label;
  g_probe->page = call.page_url;
  g_probe->args = call.args;
  call.responder.resolve("done");
  // Signalled last, after the answer, so the test reads the probe's fields only once they are
  // written.
  g_probe->ran.set_value();
}

TEST_F(Dispatcher, TaskRowsRunOffTheMainThreadWithTheWholeCall) {
  TaskProbe probe;
  g_probe = &probe;
  const CommandRow row{"probe", RunsOn::Task, probe_handler};
  Answers answers;
  auto call = make_call("probe", kEmbeddedPage, answers, {{"extensions", {"pdf"}}});
  run_command_row(row, app_, call);
  // Returned while the handler still waits at the gate.
  EXPECT_TRUE(answers.now().empty());
  probe.release.set_value();
  // Waits for the handler to finish before the fields it wrote are checked.
  ASSERT_EQ(probe.ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(answers.wait_for(1), std::vector<Got>{ok("done")});
  EXPECT_NE(probe.thread, std::this_thread::get_id());
  EXPECT_FALSE(probe.on_main);
  EXPECT_EQ(probe.command, "probe");
  EXPECT_EQ(probe.window, "main");
  EXPECT_EQ(probe.page, kEmbeddedPage);
  EXPECT_EQ(probe.args, json({{"extensions", {"pdf"}}}));
  g_probe = nullptr;
}

TEST_F(Dispatcher, InlineRowsAnswerBeforeTheDispatcherReturns) {
  Answers answers;
  auto call = make_call("is_backend_ready", kEmbeddedPage, answers);
  ASSERT_TRUE(invoke_handler(app_, call));
  // The answer is there as soon as invoke_handler returns, with no waiting.
  EXPECT_EQ(answers.now(), std::vector<Got>{ok(false)});
}

TEST_F(Dispatcher, FindsRowsWithoutLooseMatching) {
  // "read" is a prefix of "read_all"; neither may be found through a prefix, an extension or a
  // case change of the other.
  const CommandRow rows[] = {{"read", RunsOn::Task, never_answers}, {"read_all", RunsOn::Inline, never_answers}};
  EXPECT_EQ(find_command_row(rows, "read"), &rows[0]);
  EXPECT_EQ(find_command_row(rows, "read_all"), &rows[1]);
  for (const char* name : {"rea", "read_", "READ", "read_all ", "read_alll"})
    EXPECT_EQ(find_command_row(rows, name), nullptr) << name;
}

}  // namespace
}  // namespace veskor
