// The model files of the manifest: their status and their download as a
// stream of progress events.
#include "api/models.hpp"

#include <chrono>
#include <cmath>

#include "detection_runs/sse_frame.hpp"
#include "models/model_fetch.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

using Json = nlohmann::ordered_json;
using Clock = std::chrono::steady_clock;

// Progress events at most this often per model (the last one always goes out).
constexpr auto kProgressEvery = std::chrono::milliseconds(200);

// MB here means 10^6 bytes, rounded to two decimals: 1,234,567 bytes / 1e4 = 123.46, which rounds
// to 123 and divides to 1.23.
double megabytes(std::uint64_t bytes) { return std::round(static_cast<double>(bytes) / 1e4) / 100.0; }

// Returns false when the sink is no longer writable or the write fails; callers take false as the
// reader having left.
bool write(httplib::DataSink& sink, std::string_view event, const Json& data) {
  const std::string frame = detection_runs::sse_frame(event, data);
  return sink.is_writable() && sink.write(frame.data(), frame.size());
}

Json progress(const models::ModelEntry& model, std::uint64_t done, const char* status) {
  // A zero size counts as 100% and so avoids a division by zero. The percentage is rounded to one
  // decimal: 333 of 1000 bytes gives 33.3.
  const double percent = model.size_bytes == 0 ? 100.0 : 100.0 * static_cast<double>(done) / static_cast<double>(model.size_bytes);
  return {{"model_name", model.name},
          {"downloaded_bytes", done},
          {"total_bytes", model.size_bytes},
          {"status", status},
          {"percentage", std::round(percent * 10) / 10},
          {"message", ""}};
}

// Downloads every missing model, writing its events; false when the reader left.
bool download_all(const std::vector<models::ModelEntry>& manifest, const std::filesystem::path& dir,
                  httplib::DataSink& sink) {
  // A failed model does not stop the loop; the count goes out in the final `complete` event.
  int failed = 0;
  for (const models::ModelEntry& model : manifest) {
    // Models already in place produce no events at all.
    if (models::model_present(dir, model)) continue;
    if (!write(sink, "model_progress", progress(model, 0, "downloading"))) return false;
    auto last = Clock::now();
    bool reader_left = false;
    // Within 200 ms of the last event only writability is checked and no event is sent. The
    // callback's second argument, the total, is ignored, and the manifest size is used instead.
    const auto problem = models::fetch_model(model, dir, [&](std::uint64_t done, std::uint64_t) {
      if (Clock::now() - last < kProgressEvery) return sink.is_writable();
      last = Clock::now();
      reader_left = !write(sink, "model_progress", progress(model, done, "downloading"));
      return !reader_left;
    });
    // This is checked before `problem`, so a download ended by a gone reader sends no model_error.
    if (reader_left) return false;
    if (problem) {
      ++failed;
      if (!write(sink, "model_error", {{"model_name", model.name}, {"message", *problem}})) return false;
      continue;
    }
    if (!write(sink, "model_progress", progress(model, model.size_bytes, "complete"))) return false;
  }
  return write(sink, "complete", {{"failed", failed}});
}

}  // namespace

// `missing` adds up the raw bytes of absent models and is rounded once as a sum, not per model.
Json models_status(const std::vector<models::ModelEntry>& manifest, const std::filesystem::path& dir) {
  Json list = Json::object();
  std::uint64_t missing = 0;
  for (const models::ModelEntry& model : manifest) {
    const bool present = models::model_present(dir, model);
    if (!present) missing += model.size_bytes;
    list[model.name] = {{"downloaded", present}, {"model_type", model.model_type}, {"size_mb", megabytes(model.size_bytes)}};
  }
  return {{"models", std::move(list)}, {"total_download_mb", megabytes(missing)}};
}

void register_models_routes(httplib::Server& server, const std::filesystem::path& data_dir) {
  const std::filesystem::path dir = models::models_dir(data_dir);
  server.Get("/api/models/status", [dir](const httplib::Request&, httplib::Response& res) {
    // The manifest is loaded again on every request.
    send_json(res, 200, models_status(models::load_manifest(), dir));
  });
  server.Post("/api/models/download", [dir](const httplib::Request&, httplib::Response& res) {
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    // The offset is ignored: the whole download runs in one provider call. Returning false ends
    // the response without sink.done().
    res.set_chunked_content_provider("text/event-stream", [dir](std::size_t, httplib::DataSink& sink) {
      if (!download_all(models::load_manifest(), dir, sink)) return false;  // the reader left
      sink.done();
      return true;
    });
  });
}

}  // namespace veskor::backend::api
