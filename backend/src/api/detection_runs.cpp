/*
 * Serves detection runs over HTTP: starting a run for a document, resuming its event stream after
 * a known sequence number, and cancelling it. Both starting and resuming end in answer_stream. It
 * gives httplib a chunked content provider that keeps reading the run's event log after a shared
 * cursor and writes the frames as server-sent events, with keep-alive comments while the run is
 * idle. The provider's captured shared_ptr keeps the run alive for as long as the stream is open.
 * A resume first peeks at the log, so a stream that could deliver nothing answers 410 instead.
 */
#include "api/detection_runs.hpp"

#include <charconv>
#include <chrono>
#include <memory>

#include "api/answers.hpp"
#include "api/request_body.hpp"
#include "detection_runs/sse_frame.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

using Clock = std::chrono::steady_clock;
using detection_runs::DetectionRun;
using detection_runs::DetectionRunRegistry;

constexpr const char* kDetectPath = R"(/api/documents/([^/]+)/detect)";
constexpr const char* kStreamPath = R"(/api/documents/([^/]+)/detect/stream)";
constexpr const char* kCancelPath = R"(/api/documents/([^/]+)/detect/cancel)";

// How long one call of the content provider waits for events: short, so a
// stopping server is not held up by an idle stream.
constexpr auto kWaitSlice = std::chrono::milliseconds(500);
// An idle stream gets a comment this often, so a vanished reader is noticed.
constexpr auto kKeepAliveEvery = std::chrono::seconds(15);

// `after` is the last sequence number the reader already holds; 0 streams every event from the
// start.
void answer_stream(httplib::Response& res, std::shared_ptr<DetectionRun> run, std::uint64_t after) {
  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  struct Cursor {
    std::uint64_t after;
    Clock::time_point last_write;
  };
  // The cursor sits behind a shared_ptr so that every copy of the provider lambda reads and moves
  // the same position between httplib's repeated calls.
  auto cursor = std::make_shared<Cursor>(Cursor{after, Clock::now()});
  res.set_chunked_content_provider(
      "text/event-stream", [run = std::move(run), cursor](std::size_t, httplib::DataSink& sink) {
        // Each call blocks for at most kWaitSlice, so on an idle run it returns with no frames
        // after about 500 ms.
        const auto read = run->log().read_after(cursor->after, Clock::now() + kWaitSlice);
        if (read.lost) {
          // The reader fell too far behind; it resumes and learns the run is gone.
          sink.done();
          return true;
        }
        for (const std::string& frame : read.frames) {
          // A failed write means the client has gone away, and returning false ends the stream.
          if (!sink.write(frame.data(), frame.size())) return false;
        }
        // The cursor moves only after every frame of this read was written, so a failed write
        // leaves no gap.
        cursor->after = read.last_sequence;
        const auto now = Clock::now();
        if (!read.frames.empty()) {
          cursor->last_write = now;
        } else if (now - cursor->last_write >= kKeepAliveEvery) {
          const auto& keep_alive = detection_runs::kSseKeepAlive;
          if (!sink.write(keep_alive.data(), keep_alive.size())) return false;
          cursor->last_write = now;
        }
        // The frames of this read are already written when the stream is closed because the read
        // reported the log drained.
        if (read.drained) sink.done();
        return true;
      });
}

// Accepts only a whole string of decimal digits that fits in 64 bits: "12" gives 12, while "",
// "12a", "-1" or anything above 2^64-1 give nothing.
std::optional<std::uint64_t> parse_sequence(const std::string& text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

void start_run(detection_runs::DocumentRuns& runs, const httplib::Request& req, httplib::Response& res) {
  const std::string id = req.matches[1];
  // Only the exact text "true" forces a restart; "1" or "TRUE" do not.
  const bool force = req.get_param_value("force") == "true";
  const detection_runs::DocumentRuns::Started started = runs.start(id, force);
  if (auto* refusal = std::get_if<detection_runs::DocumentRuns::Refusal>(&started)) {
    // A purged document answers 410; every other refusal answers 404 as an unknown document.
    if (*refusal == detection_runs::DocumentRuns::Refusal::DocumentPurged) {
      return send_error(res, 410, kErrorDocumentPurged, "The document's text was deleted.",
                        {{"document_id", id}});
    }
    return send_document_not_found(res, id);
  }
  if (auto* conflict = std::get_if<DetectionRunRegistry::Conflict>(&started)) {
    // The active run's id is sent back so the client can resume that run instead.
    return send_error(res, 409, kErrorDetectionRunActive,
                      "A detection run is already active for this document.",
                      {{"document_id", id}, {"run_id", conflict->active_run_id}});
  }
  // A new run streams from sequence 0, that is, all of its events.
  answer_stream(res, std::get<std::shared_ptr<DetectionRun>>(started), 0);
}

void resume_run(detection_runs::DocumentRuns& runs, const httplib::Request& req, httplib::Response& res) {
  const std::string id = req.matches[1];
  const std::string run_id = req.get_param_value("run_id");
  // A missing `after` counts as 0, but a present empty or non-numeric value answers 400.
  const auto after = parse_sequence(req.has_param("after") ? req.get_param_value("after") : "0");
  if (run_id.empty() || !after) {
    return send_error(res, 400, kErrorHttp,
                      "`run_id` and `after` (a sequence number) are required.");
  }
  const auto gone = [&] {
    send_error(res, 410, kErrorDetectionRunGone, "The detection run is no longer available.",
               {{"document_id", id}, {"run_id", run_id}});
  };
  const auto found = runs.registry().find(id, run_id);
  switch (found.lookup) {
    case DetectionRunRegistry::Lookup::Unknown:
      return send_error(res, 404, kErrorDetectionRunNotFound, "There is no such detection run.",
                        {{"document_id", id}, {"run_id", run_id}});
    case DetectionRunRegistry::Lookup::Gone:
      return gone();
    case DetectionRunRegistry::Lookup::Found:
      break;
  }
  // Nothing to look at now: events after `after` were dropped, or the run
  // ended and the reader already has everything.
  const auto peek = found.run->log().read_after(*after, Clock::now(), 1);
  if (peek.lost || (peek.drained && peek.frames.empty())) return gone();
  // The stream is handed the found run itself, so it keeps the run even if the registry later
  // forgets it.
  answer_stream(res, found.run, *after);
}

}  // namespace

void register_detection_runs_routes(httplib::Server& server, detection_runs::DocumentRuns& runs) {
  server.Post(kDetectPath, [&runs](const httplib::Request& req, httplib::Response& res) {
    start_run(runs, req, res);
  });
  server.Get(kStreamPath, [&runs](const httplib::Request& req, httplib::Response& res) {
    resume_run(runs, req, res);
  });
  server.Post(kCancelPath, [&runs](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    auto body = json_object_body(req, res);
    if (!body) return;
    const auto run_id = body->find("run_id");
    if (run_id == body->end() || !run_id->is_string()) {
      return send_error(res, 400, kErrorInvalidRequestBody, "`run_id` must be text.");
    }
    const std::string run = run_id->get<std::string>();
    // An unknown document/run pair answers 404; ending the run is left to the registry.
    switch (runs.registry().cancel(id, run)) {
      case DetectionRunRegistry::Cancel::Unknown:
        return send_error(res, 404, kErrorDetectionRunNotFound, "There is no such detection run.",
                          {{"document_id", id}, {"run_id", run}});
      case DetectionRunRegistry::Cancel::Cancelled:
        return send_json(res, 200, {{"run_id", run}, {"cancelled", true}});
      case DetectionRunRegistry::Cancel::AlreadyEnded:
        // Cancelling a run that has already ended still answers 200, with cancelled false.
        return send_json(res, 200, {{"run_id", run}, {"cancelled", false}});
    }
  });
}

}  // namespace veskor::backend::api
