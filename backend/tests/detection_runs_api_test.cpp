/*
 * Drives the document detection HTTP API end to end through a fixture built on DocumentsApi,
 * covering streamed runs, resuming by run id and sequence, refused and forced restarts,
 * cancelling, review carry-over on re-detection, a manual mark made mid-commit, and the
 * residual-risk flag. The fixture builds the detect and resume paths and wraps stream_request for
 * POST and GET. start_in_background blocks until the first event has named the run. hold_commits
 * installs a commit hook that waits on a shared future. A test holding commits must call release()
 * after acting on the held run, or that run never finishes.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "support/documents_api.hpp"
#include "support/sse_client.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::testing {
namespace {

// A made-up German letter: dates in several forms, one phone number, an
// address and a company, and a birth date.
const std::string kLetter =
    "Muster Logistik GmbH · Lindenallee 14 · 50668 Köln\n"
    "Sehr geehrter Herr Weber,\n"
    "wie am 03.03.2025 besprochen, bestätigen wir den Termin am 14.04.2025.\n"
    "Ihre Anfrage vom 2025-03-14 und die Rechnung vom 03/12/2024 liegen uns vor.\n"
    "Herr Weber, geboren am 12.04.1980, ist erreichbar unter 0221 98765432.\n";

// Enough text that a run is still working when the test acts on it.
std::string long_text() {
  std::string text;
  // Each of the 3000 lines carries its own mail address, so the run has many matches to find and
  // stream.
  for (int i = 0; i < 3000; ++i) {
    text += "Zeile " + std::to_string(i) + ": Mail an person" + std::to_string(i) +
            "@example.org, dazu etwas Fülltext ohne weitere Angaben zur Person.\n";
  }
  return text;
}

class DetectionRunsApi : public DocumentsApi {
 protected:
  std::string detect_path(const std::string& id) { return "/api/documents/" + id + "/detect"; }
  std::string resume_path(const std::string& id, const std::string& run, std::uint64_t after) {
    // after is the last sequence the reader already has, so after=0 replays from event 1.
    return detect_path(id) + "/stream?run_id=" + run + "&after=" + std::to_string(after);
  }

  // query is appended to the path as given, for example "?force=true"; on_event sees each event as
  // it arrives.
  StreamAnswer detect(const std::string& id, const std::string& query = "",
                      const std::function<bool(const SseEvent&)>& on_event = {}) {
    httplib::Client client = server_.client();
    return stream_request(client, "POST", detect_path(id) + query, auth_, on_event);
  }
  StreamAnswer resume(const std::string& id, const std::string& run, std::uint64_t after) {
    httplib::Client client = server_.client();
    return stream_request(client, "GET", resume_path(id, run, after), auth_);
  }
  Json document(const std::string& id) { return body_of(get("/api/documents/" + id), 200); }
  Json detections(const std::string& id) { return body_of(get("/api/documents/" + id + "/detections"), 200); }

  // Starts a run in the background; answers once its first event arrived,
  // with that event's run id, and the future of the whole stream.
  std::pair<std::string, std::future<StreamAnswer>> start_in_background(const std::string& id) {
    // The promise and flag live in shared_ptrs because the async lambda and its event callback
    // outlive this call's frame.
    auto first = std::make_shared<std::promise<std::string>>();
    auto first_seen = std::make_shared<bool>(false);
    // std::launch::async forces a separate thread, so the stream runs while this thread waits for
    // the first event.
    auto stream = std::async(std::launch::async, [this, id, first, first_seen] {
      return detect(id, "", [first, first_seen](const SseEvent& e) {
        // Only the first event sets the promise; a second set_value on the same promise would
        // throw std::future_error.
        if (!*first_seen) {
          *first_seen = true;
          first->set_value(e.data["run_id"]);
        }
        return true;
      });
    });
    // Blocks until the first event arrived; the braced list evaluates left to right, so the run id
    // is read before the stream future is moved out.
    return {first->get_future().get(), std::move(stream)};
  }

  // Holds every run started after this call before it commits, until
  // release() - so the test acts on a run that is certainly still working.
  struct CommitHold {
    std::promise<void> released;
    // Members initialize in declaration order, so released exists before its future is taken here.
    std::shared_future<void> gate = released.get_future().share();
    // May be called once; a second set_value throws.
    void release() { released.set_value(); }
  };
  std::shared_ptr<CommitHold> hold_commits() {
    auto hold = std::make_shared<CommitHold>();
    // The hook holds its own copy of the shared future, so every run committing while it is
    // installed waits on the same release().
    services_.services().detection_runs().set_commit_hold([gate = hold->gate] { gate.wait(); });
    return hold;
  }

  static std::vector<std::string> names_of(const StreamAnswer& answer) {
    std::vector<std::string> names;
    for (const auto& e : answer.events) names.push_back(e.event);
    return names;
  }
};

TEST_F(DetectionRunsApi, StreamsTheRunAndStoresItsOutcome) {
  const std::string id = paste(kLetter)["id"];
  // Asks for compression so the test can check the event stream still arrives uncompressed.
  httplib::Headers headers = auth_;
  headers.emplace("Accept-Encoding", "gzip, deflate, br");
  httplib::Client client = server_.client();
  const StreamAnswer answer = stream_request(client, "POST", detect_path(id), headers);
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto header = [&](const char* name) {
    auto it = answer.headers.find(name);
    return it == answer.headers.end() ? std::string() : it->second;
  };
  EXPECT_EQ(header("Content-Type"), "text/event-stream");
  EXPECT_EQ(header("Content-Encoding"), "");  // never compressed: events must arrive as sent
  ASSERT_GE(answer.events.size(), 3u);
  // Every event carries its run id, document id and a sequence; event i has sequence i + 1, so
  // numbering starts at 1 with no gaps.
  const std::string run_id = answer.events[0].data["run_id"];
  for (std::size_t i = 0; i < answer.events.size(); ++i) {
    EXPECT_EQ(answer.events[i].data["sequence"], i + 1);
    EXPECT_EQ(answer.events[i].data["run_id"], run_id);
    EXPECT_EQ(answer.events[i].data["document_id"], id);
  }
  EXPECT_EQ(answer.events.back().event, "complete");

  const Json stored = detections(id);
  // The complete event's total must match what was stored.
  EXPECT_EQ(answer.events.back().data["total_detections"], stored.size());
  std::vector<std::string> dates, phones;
  for (const Json& d : stored) {
    // A fresh run stores every detection as pending.
    EXPECT_EQ(d["status"], "pending");
    if (d["pii_type"] == "DATE") dates.push_back(d["text"]);
    if (d["pii_type"] == "PHONE") phones.push_back(d["text"]);
  }
  // Dates come back in text order; the time-free date forms are not taken for phone numbers.
  EXPECT_EQ(dates, (std::vector<std::string>{"03.03.2025", "14.04.2025", "2025-03-14", "03/12/2024", "12.04.1980"}));
  EXPECT_EQ(phones, std::vector<std::string>{"0221 98765432"});

  const Json doc = document(id);
  EXPECT_EQ(doc["status"], "detected");
  // These are the inputs recorded when the POST carried no query.
  EXPECT_EQ(doc["detection_inputs"],
            (Json{{"language", "both"}, {"depth", "thorough"}, {"publicAuthoritiesArePii", false}, {"ruleSig", ""}}));
  EXPECT_EQ(doc["quality"],
            (Json{{"warnings", Json::array()}, {"rule_budget_exhausted", false}, {"unresolved_surfaces", Json::array()}}));
}

TEST_F(DetectionRunsApi, ResumesAfterAnySequenceAndTellsGoneFromUnknown) {
  const std::string id = paste(kLetter)["id"];
  const std::string other = paste("Nichts hier.")["id"];
  const StreamAnswer full = detect(id);
  const std::string run_id = full.events.at(0).data["run_id"];
  const std::size_t n = full.events.size();

  // Resuming after k replays events k+1..n: with n = 5 and after = 2 the reader gets three events
  // equal to full[2], full[3] and full[4].
  for (std::uint64_t after : {std::uint64_t{0}, std::uint64_t{2}, std::uint64_t{n - 1}}) {
    const StreamAnswer resumed = resume(id, run_id, after);
    ASSERT_EQ(resumed.status, 200) << after;
    ASSERT_EQ(resumed.events.size(), n - after);
    for (std::size_t i = 0; i < resumed.events.size(); ++i) {
      EXPECT_EQ(resumed.events[i].event, full.events[after + i].event);
      EXPECT_EQ(resumed.events[i].data, full.events[after + i].data);
    }
  }
  // Resuming after the last sequence of a finished run gives 410, an unknown or foreign run id
  // gives 404, and a missing run_id or negative after gives 400.
  const std::vector<std::pair<std::string, int>> refused = {
      {resume_path(id, run_id, n), 410},                    // nothing left of a finished run
      {resume_path(id, "no-such-run", 0), 404},
      {resume_path(other, run_id, 0), 404},                 // a run of another document
      {detect_path(id) + "/stream?after=1", 400},
      {detect_path(id) + "/stream?run_id=" + run_id + "&after=-1", 400},
  };
  for (const auto& [path, status] : refused) {
    httplib::Client client = server_.client();
    EXPECT_EQ(stream_request(client, "GET", path, auth_).status, status) << path;
  }
  EXPECT_EQ(detect("no-such-document").status, 404);
}

TEST_F(DetectionRunsApi, AResumedLiveRunIsFollowedToItsEnd) {
  const std::string id = paste(long_text())["id"];
  auto [run_id, original] = start_in_background(id);
  // A second reader joins while the run is still working, after event 1.
  const StreamAnswer resumed = resume(id, run_id, 1);
  const StreamAnswer full = original.get();
  ASSERT_EQ(resumed.status, 200);
  ASSERT_EQ(full.events.back().event, "complete");
  // after=1 skips only the first event, so the resumed stream is one event shorter.
  ASSERT_EQ(resumed.events.size(), full.events.size() - 1);
  for (std::size_t i = 0; i < resumed.events.size(); ++i) EXPECT_EQ(resumed.events[i].data, full.events[i + 1].data);
}

TEST_F(DetectionRunsApi, ASecondStartIsRefusedUntilForcedWhichCancelsTheFirst) {
  const std::string id = paste(long_text())["id"];
  // Installed before the start, so the first run is held at commit and still active for the checks
  // below.
  const auto hold = hold_commits();
  auto [first_run, first_stream] = start_in_background(id);

  // A start without force is refused while a run is active, and the refusal names that run.
  const Json conflict = body_of(post(detect_path(id), Json::object()), 409);
  EXPECT_EQ(conflict["error_code"], "DETECTION_RUN_ACTIVE");
  EXPECT_EQ(conflict["context"]["run_id"], first_run);

  // Clearing the hook lets the forced run commit without waiting.
  services_.services().detection_runs().set_commit_hold(nullptr);  // the second run goes through
  const StreamAnswer forced = detect(id, "?force=true");
  // Released only after the forced run finished, so the first run was still held when it was
  // cancelled.
  hold->release();
  ASSERT_EQ(forced.status, 200);
  const std::string second_run = forced.events.at(0).data["run_id"];
  EXPECT_NE(second_run, first_run);
  EXPECT_EQ(forced.events.back().event, "complete");

  const StreamAnswer first = first_stream.get();
  EXPECT_EQ(first.status, 200);
  // A cancelled run's stream ends without a complete event.
  for (const auto& name : names_of(first)) EXPECT_NE(name, "complete");
  EXPECT_EQ(resume(id, first_run, 1).status, 410);
  // The status comes from the forced run, which completed.
  EXPECT_EQ(document(id)["status"], "detected");
}

TEST_F(DetectionRunsApi, CancelLeavesTheEarlierDetectionsAndStatus) {
  const std::string id = paste(long_text())["id"];
  // A finished run first, so there are earlier detections and a detected status to keep.
  const StreamAnswer done = detect(id);
  ASSERT_EQ(done.events.back().event, "complete");
  const Json before = detections(id);

  const auto hold = hold_commits();
  auto [run_id, stream] = start_in_background(id);
  // While the held run works, the document reports detecting.
  EXPECT_EQ(document(id)["status"], "detecting");
  const Json cancelled = body_of(post(detect_path(id) + "/cancel", {{"run_id", run_id}}), 200);
  hold->release();
  EXPECT_EQ(cancelled, (Json{{"run_id", run_id}, {"cancelled", true}}));
  const StreamAnswer answer = stream.get();
  for (const auto& name : names_of(answer)) EXPECT_NE(name, "complete");

  // Cancelling restores the earlier status and leaves the stored detections exactly as they were.
  EXPECT_EQ(document(id)["status"], "detected");
  EXPECT_EQ(detections(id), before);
  EXPECT_EQ(resume(id, run_id, 1).status, 410);
  // An unknown run id gives 404; a body without run_id gives 400.
  EXPECT_EQ(post(detect_path(id) + "/cancel", {{"run_id", "no-such-run"}})->status, 404);
  EXPECT_EQ(post(detect_path(id) + "/cancel", Json::object())->status, 400);
}

TEST_F(DetectionRunsApi, ReDetectionKeepsTheReviewOfUnchangedSpans) {
  const std::string id = paste(kLetter)["id"];
  detect(id);
  const Json first = detections(id);
  ASSERT_GE(first.size(), 2u);
  // Confirms the first detection and rejects the second; the re-run must keep both decisions.
  body_of(patch("/api/documents/" + id + "/detections/" + first[0]["id"].get<std::string>(),
                {{"status", "confirmed"}}),
          200);
  body_of(patch("/api/documents/" + id + "/detections/" + first[1]["id"].get<std::string>(),
                {{"status", "rejected"}}),
          200);
  const StreamAnswer again = detect(id);
  ASSERT_EQ(again.events.back().event, "complete");
  const Json second = detections(id);
  ASSERT_EQ(second.size(), first.size());
  EXPECT_EQ(second[0]["status"], "confirmed");
  EXPECT_EQ(second[1]["status"], "rejected");
  // Every span not reviewed stays pending.
  for (std::size_t i = 2; i < second.size(); ++i) EXPECT_EQ(second[i]["status"], "pending");
}

TEST_F(DetectionRunsApi, AMarkMadeWhileTheRunCommitsIsKept) {
  const std::string id = paste(kLetter)["id"];
  const std::size_t at = kLetter.find("Weber");
  // Offsets are counted in UTF-16 units: the "·" and "ö" before "Weber" each take two bytes in
  // UTF-8 but one UTF-16 unit, so the byte index from find would be too large.
  const auto start = static_cast<std::int64_t>(util::utf16_length(kLetter.substr(0, at)));
  const Json mark = {{"start", start}, {"end", start + 5}, {"text", "Weber"}, {"pii_type", "PERSON"}};
  // While the run takes in the document's current detections, the user marks
  // a name; the mark is given time to go through unless the commit holds it off.
  std::future<int> marked;
  // The merge hook posts the mark from another thread and waits up to one second; wait_for does
  // not throw on timeout, so a commit holding the POST off does not stall the run.
  services_.services().detection_runs().set_merge_hook([&] {
    marked = std::async(std::launch::async, [&] {
      httplib::Client client = server_.client();
      auto res = client.Post(("/api/documents/" + id + "/detections").c_str(), auth_, mark.dump(),
                             "application/json");
      return res ? res->status : -1;
    });
    marked.wait_for(std::chrono::seconds(1));
  });
  const StreamAnswer answer = detect(id);
  ASSERT_EQ(answer.events.back().event, "complete");
  // valid() shows the merge hook actually ran during the run.
  ASSERT_TRUE(marked.valid());
  ASSERT_EQ(marked.get(), 201);

  std::vector<std::string> manual;
  for (const Json& d : detections(id)) {
    if (d["source"] == "manual") manual.push_back(d["text"]);
  }
  // The manual mark is kept and is the only manual detection.
  EXPECT_EQ(manual, std::vector<std::string>{"Weber"});
}

TEST_F(DetectionRunsApi, ResidualRiskFlagsABirthDateWithAPlaceOrCompany) {
  const std::string letter = paste(kLetter)["id"];
  const std::string plain = paste("Termin am 03.03.2025 bei der Muster Logistik GmbH.")["id"];
  // Neither document is flagged before any detection.
  for (const std::string& id : {letter, plain}) {
    EXPECT_EQ(body_of(get("/api/documents/" + id + "/residual-risk"), 200), (Json{{"flagged", false}}));
    detect(id);
  }
  // The letter is flagged after detection; the plain text, with a date and a company, is not.
  EXPECT_EQ(body_of(get("/api/documents/" + letter + "/residual-risk"), 200), (Json{{"flagged", true}}));
  EXPECT_EQ(body_of(get("/api/documents/" + plain + "/residual-risk"), 200), (Json{{"flagged", false}}));

  // Rejecting the birth-date detection clears the letter's flag.
  for (const Json& d : detections(letter)) {
    if (d["text"] == "12.04.1980") {
      body_of(patch("/api/documents/" + letter + "/detections/" + d["id"].get<std::string>(),
                    {{"status", "rejected"}}),
              200);
    }
  }
  EXPECT_EQ(body_of(get("/api/documents/" + letter + "/residual-risk"), 200), (Json{{"flagged", false}}));
  EXPECT_EQ(get("/api/documents/no-such-document/residual-risk")->status, 404);
}

}  // namespace
}  // namespace veskor::backend::testing
