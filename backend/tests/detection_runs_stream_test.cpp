/*
 * Tests the pieces behind a detection run directly, without HTTP: SSE framing, the per-run event
 * log, the run registry, the detection job and the carry-over of review decisions. events_after
 * reads a log's frames and parses them with the same SSE parser the API tests use. Registry tests
 * give start a factory returning a RunPlan of a body and an undo callback. In these tests a body
 * commits through run.settle, and the undo runs for runs cancelled before settling, never for
 * settled ones. run_job runs a whole job on the calling thread with hooks that record what was
 * committed and whether the job failed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "detection_runs/detection_job.hpp"
#include "detection_runs/event_log.hpp"
#include "detection_runs/review_carry_over.hpp"
#include "detection_runs/run_registry.hpp"
#include "detection_runs/sse_frame.hpp"
#include "support/sse_client.hpp"

namespace veskor::backend::detection_runs {
namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Everything a log holds after `after`, parsed back as the page parses it.
std::vector<testing::SseEvent> events_after(const RunEventLog& log, std::uint64_t after = 0) {
  std::string text;
  // A deadline of now returns at once instead of waiting for events not yet appended; SIZE_MAX
  // sets no limit.
  for (const std::string& frame : log.read_after(after, Clock::now(), SIZE_MAX).frames) text += frame;
  return testing::take_sse_events(text);
}

TEST(SseFrame, OneEventLineOneDataLineAndABlankLine) {
  // A frame is an event line, one compact JSON data line and a blank line; non-ASCII text such as
  // ü and the emoji stays unescaped.
  const std::vector<std::tuple<std::string, OJson, std::string>> cases = {
      {"complete", OJson{{"sequence", 3}, {"total_detections", 0}},
       "event: complete\ndata: {\"sequence\":3,\"total_detections\":0}\n\n"},
      // Line breaks inside strings are escaped, so the data stays one line.
      {"error", OJson{{"message", "a\nb\r\nc"}}, "event: error\ndata: {\"message\":\"a\\nb\\r\\nc\"}\n\n"},
      {"detections_batch", OJson{{"text", "M\u00fcller \U0001F600"}},
       "event: detections_batch\ndata: {\"text\":\"M\u00fcller \U0001F600\"}\n\n"},
  };
  for (const auto& [name, data, expected] : cases) EXPECT_EQ(sse_frame(name, data), expected);
  // An empty name, or one holding a line break that would start another field line, is refused
  // with invalid_argument.
  EXPECT_THROW(sse_frame("", OJson::object()), std::invalid_argument);
  EXPECT_THROW(sse_frame("a\nevent: b", OJson::object()), std::invalid_argument);
}

TEST(RunEventLog, NumbersEventsFromOneAndResumesAfterAnySequence) {
  RunEventLog log("doc-1", "run-1");
  // append returns the sequence it gave the event, starting at 1.
  EXPECT_EQ(log.append("stage_start", {{"stage", "patterns"}}), 1u);
  EXPECT_EQ(log.append("detections_batch", {{"detections", OJson::array()}}), 2u);
  EXPECT_EQ(log.append("complete", {{"total_detections", 0}, {"duration_ms", 5}}), 3u);

  const auto all = events_after(log);
  ASSERT_EQ(all.size(), 3u);
  // The payload is merged with document_id, run_id and sequence.
  EXPECT_EQ(all[0].data, (Json{{"document_id", "doc-1"}, {"run_id", "run-1"}, {"sequence", 1}, {"stage", "patterns"}}));
  // The common fields lead the data, in this order.
  EXPECT_EQ(log.read_after(0, Clock::now()).frames[0].rfind(
                "event: stage_start\ndata: {\"document_id\":\"doc-1\",\"run_id\":\"run-1\",\"sequence\":1,", 0),
            0u);
  // Reading after k yields 3 - k events starting at sequence k + 1; after = 3 yields none.
  for (std::uint64_t after = 0; after <= 3; ++after) {
    const auto rest = events_after(log, after);
    ASSERT_EQ(rest.size(), 3 - after);
    for (std::size_t i = 0; i < rest.size(); ++i) EXPECT_EQ(rest[i].data["sequence"], after + 1 + i);
  }
  // A reader that has caught up is not drained while the log is still open.
  EXPECT_FALSE(log.read_after(3, Clock::now()).drained);  // still open
  log.close();
  // After close, append returns 0 and adds nothing, so last_sequence stays 3.
  EXPECT_EQ(log.append("late", OJson::object()), 0u);
  EXPECT_EQ(log.last_sequence(), 3u);
  const auto tail = log.read_after(2, Clock::now());
  EXPECT_EQ(tail.frames.size(), 1u);
  // Drained means closed and read up to the last sequence.
  EXPECT_TRUE(tail.drained);
  EXPECT_TRUE(log.read_after(3, Clock::now()).drained);
}

TEST(RunEventLog, ABoundedLogReportsDroppedEventsAsLost) {
  const std::string filler(100, 'x');
  // The cap is 1000 bytes; each frame carries a 100-character pad plus its headers, so 30 appends
  // force the oldest events out.
  RunEventLog log("d", "r", 1000);
  for (int i = 0; i < 30; ++i) log.append("detections_batch", {{"pad", filler}});
  const auto lost = log.read_after(0, Clock::now());
  // A reader asking for dropped events is told they were lost and gets no frames at all, not a
  // partial tail.
  EXPECT_TRUE(lost.lost);
  EXPECT_TRUE(lost.frames.empty());
  // The newest events are still there for a reader that kept up.
  const auto recent = events_after(log, 28);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[1].data["sequence"], 30);
}

TEST(RunEventLog, AReaderWaitsForTheNextEventOrTheDeadline) {
  RunEventLog log("d", "r");
  const auto began = Clock::now();
  // With nothing appended, the read returns empty and undrained, but only once the 50 ms deadline
  // has passed.
  const auto idle = log.read_after(0, began + std::chrono::milliseconds(50));
  EXPECT_TRUE(idle.frames.empty());
  EXPECT_FALSE(idle.drained);
  EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(50));

  // A reader with a ten-second deadline is woken by the append 20 ms later instead of sleeping to
  // the deadline.
  auto reader = std::async(std::launch::async, [&] { return log.read_after(0, Clock::now() + std::chrono::seconds(10)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  log.append("stage_start", OJson::object());
  const auto woke = reader.get();
  EXPECT_EQ(woke.frames.size(), 1u);
  EXPECT_EQ(woke.last_sequence, 1u);
}

// A run body that waits until it is released (or cancelled).
struct Gate {
  std::promise<void> release;
  // Declared after release, so release exists when its future is taken.
  std::shared_future<void> released = release.get_future().share();
};

TEST(DetectionRunRegistry, OneActiveRunPerDocumentForceCancelsTheOlder) {
  DetectionRunRegistry registry;
  Gate gate;
  std::atomic<int> undone{0};
  auto plan = [&] {
    return RunPlan{[&](DetectionRun& run) {
                     run.log().append("stage_start", OJson::object());
                     // Polls in 5 ms slices until the run is cancelled or the gate is released.
                     while (!run.cancelled() &&
                            gate.released.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
                     }
                     run.settle([] {});
                   },
                   [&] { ++undone; }};
  };
  // start returns either the new run or a Conflict.
  auto first = std::get<std::shared_ptr<DetectionRun>>(registry.start("doc", false, plan));
  const auto conflict = registry.start("doc", false, plan);
  ASSERT_TRUE(std::holds_alternative<DetectionRunRegistry::Conflict>(conflict));
  EXPECT_EQ(std::get<DetectionRunRegistry::Conflict>(conflict).active_run_id, first->id());
  // Another document is not held up.
  auto other = std::get<std::shared_ptr<DetectionRun>>(registry.start("other", false, plan));

  // With force the older run is cancelled, its log closed and its undo run once, and it is Gone
  // rather than Unknown.
  auto second = std::get<std::shared_ptr<DetectionRun>>(registry.start("doc", true, plan));
  EXPECT_NE(second->id(), first->id());
  EXPECT_TRUE(first->cancelled());
  EXPECT_TRUE(first->log().closed());
  EXPECT_EQ(undone, 1);
  EXPECT_EQ(registry.active_run("doc"), second);
  EXPECT_EQ(registry.find("doc", first->id()).lookup, DetectionRunRegistry::Lookup::Gone);
  EXPECT_EQ(registry.find("doc", second->id()).lookup, DetectionRunRegistry::Lookup::Found);
  // Run ids are looked up under their own document only.
  EXPECT_EQ(registry.find("other", second->id()).lookup, DetectionRunRegistry::Lookup::Unknown);
  EXPECT_EQ(registry.find("doc", "no-such-run").lookup, DetectionRunRegistry::Lookup::Unknown);

  // Releasing the gate lets both runs settle; the loop waits until neither document has an active
  // run.
  gate.release.set_value();
  while (registry.active_run("doc") || registry.active_run("other")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // Cancelling a run that has ended reports AlreadyEnded; an id never seen reports Unknown.
  EXPECT_EQ(registry.cancel("doc", second->id()), DetectionRunRegistry::Cancel::AlreadyEnded);
  EXPECT_EQ(registry.cancel("doc", "no-such-run"), DetectionRunRegistry::Cancel::Unknown);
  EXPECT_EQ(undone, 1);  // settled runs are not undone
  // An ended run is still found afterwards.
  EXPECT_EQ(registry.find("other", other->id()).lookup, DetectionRunRegistry::Lookup::Found);
}

TEST(DetectionRunRegistry, CancelStopsARunAndAFailedPrepareStartsNothing) {
  DetectionRunRegistry registry;
  std::atomic<bool> stored{false};
  std::atomic<int> undone{0};
  auto run = std::get<std::shared_ptr<DetectionRun>>(registry.start("doc", false, [&] {
    return RunPlan{[&](DetectionRun& r) {
                     while (!r.cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                     // settle's commit never runs after cancel, so nothing is stored and no
                     // complete event is appended.
                     if (r.settle([&] { stored = true; })) r.log().append("complete", OJson::object());
                   },
                   [&] { ++undone; }};
  }));
  EXPECT_EQ(registry.cancel("doc", run->id()), DetectionRunRegistry::Cancel::Cancelled);
  // A second cancel of the same run reports AlreadyEnded.
  EXPECT_EQ(registry.cancel("doc", run->id()), DetectionRunRegistry::Cancel::AlreadyEnded);
  while (registry.active_run("doc")) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_FALSE(stored);
  EXPECT_EQ(undone, 1);
  // This body appends nothing, so the log stays at sequence 0.
  EXPECT_EQ(run->log().last_sequence(), 0u);

  // An exception from the plan factory propagates from start and leaves no active run.
  EXPECT_THROW(registry.start("doc", false, []() -> RunPlan { throw std::runtime_error("no text"); }),
               std::runtime_error);
  EXPECT_EQ(registry.active_run("doc"), nullptr);
}

TEST(DetectionRunRegistry, ForgottenRunsAreGoneNotUnknown) {
  // Only two ended runs are kept per registry.
  DetectionRunRegistry registry({.retained_runs = 2});
  std::vector<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    auto run = std::get<std::shared_ptr<DetectionRun>>(
        registry.start("doc", false, [] { return RunPlan{[](DetectionRun&) {}, {}}; }));
    ids.push_back(run->id());
    while (registry.active_run("doc")) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The two oldest runs are forgotten and report Gone; an id under another document stays Unknown.
  EXPECT_EQ(registry.find("doc", ids[0]).lookup, DetectionRunRegistry::Lookup::Gone);
  EXPECT_EQ(registry.find("doc", ids[1]).lookup, DetectionRunRegistry::Lookup::Gone);
  EXPECT_EQ(registry.find("doc", ids[3]).lookup, DetectionRunRegistry::Lookup::Found);
  EXPECT_EQ(registry.find("elsewhere", ids[0]).lookup, DetectionRunRegistry::Lookup::Unknown);
}

// A made-up German letter: dates in several forms next to one real phone number.
const std::string kGermanLetter =
    "Sehr geehrter Herr Weber,\n"
    "wie am 03.03.2025 besprochen, bestätigen wir den Termin am 14.04.2025 um 10:30 Uhr.\n"
    "Ihre Anfrage vom 2025-03-14 und die Rechnung vom 03/12/2024 liegen uns vor.\n"
    "Geboren am 12.04.1980 in Köln.\n"
    "Rückfragen gern unter 0221 98765432.\n";

struct JobResult {
  std::vector<testing::SseEvent> events;
  std::vector<detection::Detection> committed;
  bool failed = false;
};

JobResult run_job(const std::string& text, std::vector<detection::UserRule> rules = {},
                  std::function<std::size_t(const DetectionFindings&)> commit = {}) {
  JobResult result;
  DetectionRun run("run-1", "doc-1", RunEventLog::kDefaultMaxBytes);
  DetectionJobHooks hooks;
  // The default commit records the findings and reports how many were stored.
  hooks.commit = commit ? commit : [&](const DetectionFindings& f) {
    result.committed = f.detections;
    return f.detections.size();
  };
  hooks.fail = [&] { result.failed = true; };
  // Runs the job on this thread to its end; the test above expects at most two detections per
  // batch, and 2 is the third field here.
  run_detection_job(run, {text, std::move(rules), 2, {}}, hooks);
  result.events = events_after(run.log());
  return result;
}

std::vector<std::string> names_of(const std::vector<testing::SseEvent>& events) {
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.event);
  return names;
}

TEST(DetectionJob, StreamsTheGermanLetterWithDatesNeverTakenAsPhones) {
  const JobResult result = run_job(kGermanLetter);
  // At least a stage_start, a batch, a stage_complete and a complete.
  ASSERT_GE(result.events.size(), 4u);
  EXPECT_EQ(result.events.front().event, "stage_start");
  EXPECT_EQ(result.events.front().data["stage"], "patterns");
  EXPECT_EQ(result.events.front().data["message_key"], "patterns_start");

  std::vector<Json> streamed;
  for (std::size_t i = 0; i < result.events.size(); ++i) {
    const auto& e = result.events[i];
    EXPECT_EQ(e.data["sequence"], i + 1) << e.event;
    EXPECT_EQ(e.data["document_id"], "doc-1");
    EXPECT_EQ(e.data["run_id"], "run-1");
    if (e.event == "detections_batch") {
      EXPECT_LE(e.data["detections"].size(), 2u);
      for (const Json& d : e.data["detections"]) streamed.push_back(d);
    }
  }
  const auto& last = result.events.back();
  EXPECT_EQ(last.event, "complete");
  EXPECT_EQ(last.data["total_detections"], streamed.size());
  EXPECT_TRUE(last.data["duration_ms"].is_number_integer());
  // stage_complete is always the second to last event, right before complete.
  const auto& stage_complete = result.events[result.events.size() - 2];
  EXPECT_EQ(stage_complete.event, "stage_complete");
  EXPECT_EQ(stage_complete.data["message_key"], "patterns_complete");
  EXPECT_EQ(stage_complete.data["detections_found"], streamed.size());

  std::vector<std::string> dates, phones;
  for (const Json& d : streamed) {
    // A streamed detection has exactly eight fields, no more.
    EXPECT_EQ(d.size(), 8u) << d.dump();  // exactly the fields of a streamed detection
    EXPECT_EQ(d["source"], "pattern");
    EXPECT_EQ(d["start"], d["original_start"]);
    if (d["pii_type"] == "DATE") dates.push_back(d["text"]);
    if (d["pii_type"] == "PHONE") phones.push_back(d["text"]);
  }
  // The time 10:30 and the date forms are never taken for phone numbers; only the real number is.
  EXPECT_EQ(dates, (std::vector<std::string>{"03.03.2025", "14.04.2025", "2025-03-14", "03/12/2024", "12.04.1980"}));
  EXPECT_EQ(phones, std::vector<std::string>{"0221 98765432"});
  // What was stored is what was streamed.
  ASSERT_EQ(result.committed.size(), streamed.size());
  for (std::size_t i = 0; i < streamed.size(); ++i) EXPECT_EQ(result.committed[i].text, streamed[i]["text"]);
}

TEST(DetectionJob, FailedCommitEndsWithAnErrorEventAndNoComplete) {
  const JobResult result =
      run_job(kGermanLetter, {}, [](const DetectionFindings&) -> std::size_t { throw std::runtime_error("disk full"); });
  EXPECT_TRUE(result.failed);
  ASSERT_FALSE(result.events.empty());
  EXPECT_EQ(result.events.back().event, "error");
  // The event carries a generic message, not the exception's text.
  EXPECT_EQ(result.events.back().data["message"], "Detection failed");
  for (const auto& name : names_of(result.events)) EXPECT_NE(name, "complete");
}

TEST(DetectionJob, UserRulesRunAndAnExhaustedBudgetIsWarned) {
  detection::UserRule always{"rule-1", "Projekt Falke", "always_flag", "term", std::nullopt, "PROJEKT", false, true};
  // An always_flag rule marks its term, with source rule and the rule's id.
  const JobResult flagged = run_job("Das Projekt Falke startet am 03.03.2025.", {always});
  bool found = false;
  for (const auto& d : flagged.committed) {
    if (d.text == "Projekt Falke") {
      found = true;
      EXPECT_EQ(d.source, "rule");
      EXPECT_EQ(d.rule_id, "rule-1");
    }
  }
  EXPECT_TRUE(found);
  for (const auto& name : names_of(flagged.events)) EXPECT_NE(name, "stage_warning");

  // More matches than the shared budget allows.
  std::string many;
  // The loop runs kRuleMatchBudget + 1 times, one match more than the budget allows.
  for (std::size_t i = 0; i <= detection::kRuleMatchBudget; ++i) many += "xy ";
  detection::UserRule greedy{"rule-2", "xy", "always_flag", "term", "OTHER", std::nullopt, false, true};
  const JobResult exhausted = run_job(many, {greedy});
  const auto names = names_of(exhausted.events);
  const auto warning = std::find(names.begin(), names.end(), "stage_warning");
  ASSERT_NE(warning, names.end());
  const auto& event = exhausted.events[static_cast<std::size_t>(warning - names.begin())];
  // The warning carries a reason and an empty message, and the run still completes.
  EXPECT_EQ(event.data["reason"], "rule_budget_exhausted");
  EXPECT_EQ(event.data["message"], "");
  EXPECT_EQ(names.back(), "complete");
}

detection::Detection found_at(std::size_t start, std::size_t end, std::string type) {
  detection::Detection d;
  d.start = d.original_start = start;
  d.end = d.original_end = end;
  // Text is built from start, so each entry can be told apart.
  d.text = "t" + std::to_string(start);
  d.pii_type = std::move(type);
  d.confidence = 0.9;
  d.source = "pattern";
  return d;
}

documents::StoredDetection stored_at(std::int64_t start, std::int64_t end, std::string type, std::string status,
                                     std::string source = "pattern") {
  documents::StoredDetection d;
  // Ids are "old-" plus start, so each previous entry is distinct.
  d.id = "old-" + std::to_string(start);
  d.start = d.original_start = start;
  d.end = d.original_end = end;
  d.text = "t" + std::to_string(start);
  d.pii_type = std::move(type);
  d.status = std::move(status);
  d.source = std::move(source);
  return d;
}

TEST(ReviewCarryOver, DecisionsOnUnchangedSpansAndManualMarksSurviveARerun) {
  documents::StoredDetection reclassified = stored_at(40, 50, "OTHER", "confirmed");
  reclassified.metadata_json = R"({"custom_label":"MANDANT"})";
  const std::vector<documents::StoredDetection> previous = {
      stored_at(0, 10, "PERSON", "confirmed"),
      stored_at(20, 30, "EMAIL", "rejected"),
      stored_at(32, 36, "DATE", "pending"),
      reclassified,
      stored_at(60, 70, "PERSON", "confirmed", "manual"),
      stored_at(90, 95, "PHONE", "confirmed"),  // no longer found
  };
  // The span 90..95 is no longer found, and the test expects it to be dropped.
  const std::vector<detection::Detection> found = {
      found_at(0, 10, "PERSON"),   // same span: stays confirmed
      found_at(20, 31, "EMAIL"),   // span changed: pending again
      found_at(32, 36, "DATE"),    // was pending: pending
      found_at(40, 50, "PERSON"),  // user's type and label win
      found_at(65, 75, "PERSON"),  // overlaps the manual mark: left out
      found_at(80, 85, "IBAN"),    // new
  };
  struct Expected {
    std::size_t start, end;
    std::string type, status, source;
  };
  // Results are ordered by start, so the kept manual mark at 60 sits between 40 and 80.
  const std::vector<Expected> expected = {
      {0, 10, "PERSON", "confirmed", "pattern"}, {20, 31, "EMAIL", "pending", "pattern"},
      {32, 36, "DATE", "pending", "pattern"},    {40, 50, "OTHER", "confirmed", "pattern"},
      {60, 70, "PERSON", "confirmed", "manual"}, {80, 85, "IBAN", "pending", "pattern"},
  };
  const auto merged = carry_over_review(found, previous);
  ASSERT_EQ(merged.size(), expected.size());
  for (std::size_t i = 0; i < merged.size(); ++i) {
    EXPECT_EQ(merged[i].found.start, expected[i].start) << i;
    EXPECT_EQ(merged[i].found.end, expected[i].end) << i;
    EXPECT_EQ(merged[i].found.pii_type, expected[i].type) << i;
    EXPECT_EQ(merged[i].status, expected[i].status) << i;
    EXPECT_EQ(merged[i].found.source, expected[i].source) << i;
  }
  // The user's custom label carries over along with the user's type.
  EXPECT_EQ(merged[3].found.metadata_json, reclassified.metadata_json);
  // Empty inputs give an empty result.
  EXPECT_TRUE(carry_over_review({}, {}).empty());
}

}  // namespace
}  // namespace veskor::backend::detection_runs
