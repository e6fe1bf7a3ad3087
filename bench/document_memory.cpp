// Resident memory of one backend over many documents, through its HTTP API
// as the web page drives it: each document is uploaded, detected, every
// finding accepted, anonymized, its export quality asked, exported as PDF
// and as text, and deleted. A document that is gone should leave nothing
// behind: resident memory after the last document against after the first
// ten should grow by at most 10 MiB.
// The allocator is tuned as the backend's server tunes it.
// Usage: document_memory_bench [documents, default 50] [file, default
// testJournalParser.pdf of the shared documents]
#include <httplib.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/allocator_tuning.hpp"
#include "server/auth.hpp"

#include "support/process_memory.hpp"
#include "support/running_server.hpp"
#include "support/shared_documents.hpp"
#include "support/test_services.hpp"

namespace {

// Bytes the allocator hands out now (small blocks and mapped ones).
double allocated_bytes() {
  const auto info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// What each step of a document's life leaves allocated, summed over the
// documents after the first ten: the step that holds memory stands out.
struct StepGrowth {
  std::vector<std::pair<const char*, double>> steps;
  double before = 0;
  bool counting = false;
  void start() { before = allocated_bytes(); }
  void after(const char* step) {
    const double now = allocated_bytes();
    if (counting) {
      auto it = std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.first == step; });
      if (it == steps.end()) it = steps.insert(steps.end(), {step, 0.0});
      it->second += now - before;
    }
    before = now;
  }
};
StepGrowth step_growth;

using veskor::backend::testing::status_kib;
using Json = nlohmann::json;

constexpr const char* kToken = "memory-bench-token";
constexpr const char* kLaunch = "memory-bench-launch";
constexpr long kTargetMib = 10;

class Client {
 public:
  explicit Client(httplib::Client client) : client_(std::move(client)) {
    client_.set_read_timeout(300);
  }

  // Runs one document through its whole life; false (with a message) when a step fails.
  bool one_document(const std::string& filename, const std::string& bytes) {
    httplib::MultipartFormDataItems items = {{"file", bytes, filename, "application/pdf"}};
    const Json made = answer(client_.Post("/api/documents/upload", auth_, items), 201, "upload");
    if (!made.is_object()) return false;
    step_growth.after("upload");
    const std::string base = "/api/documents/" + made["id"].get<std::string>();
    const auto detected = client_.Post((base + "/detect").c_str(), auth_, "", "application/json");
    if (!detected || detected->status != 200 || detected->body.find("event: complete") == std::string::npos) {
      std::fprintf(stderr, "detection did not complete\n");
      return false;
    }
    step_growth.after("detect");
    if (answer(client_.Post((base + "/detections/bulk-update").c_str(), auth_, Json{{"action", "confirm_all"}}.dump(),
                            "application/json"),
               200, "accept all")
            .is_discarded()) {
      return false;
    }
    step_growth.after("accept all");
    if (answer(client_.Post((base + "/anonymize").c_str(), auth_, "{}", "application/json"), 200, "anonymize")
            .is_discarded()) {
      return false;
    }
    step_growth.after("anonymize");
    if (answer(client_.Get((base + "/export-quality?format=pdf").c_str(), auth_), 200, "export quality")
            .is_discarded()) {
      return false;
    }
    step_growth.after("export quality");
    for (const char* format : {"pdf", "txt"}) {
      const auto exported =
          client_.Get((base + "/export?format=" + format + "&confirm_unverified=true").c_str(), auth_);
      if (!exported || exported->status != 200) {
        std::fprintf(stderr, "export as %s failed: %s\n", format, exported ? exported->body.c_str() : "no answer");
        return false;
      }
      step_growth.after(format[0] == 'p' ? "export pdf" : "export txt");
    }
    const auto removed = client_.Delete(base.c_str(), auth_);
    if (!removed || removed->status / 100 != 2) {
      std::fprintf(stderr, "delete failed: %s\n", removed ? removed->body.c_str() : "no answer");
      return false;
    }
    step_growth.after("delete");
    return true;
  }

 private:
  // The answer's JSON; a discarded value (and a message) when it is not the expected status.
  Json answer(const httplib::Result& res, int status, const char* step) {
    if (!res || res->status != status) {
      std::fprintf(stderr, "%s failed: %s\n", step, res ? res->body.c_str() : "no answer");
      return Json::value_t::discarded;
    }
    return Json::parse(res->body, nullptr, false);
  }

  httplib::Client client_;
  httplib::Headers auth_ = {{veskor::backend::kTokenHeader, kToken},
                            {veskor::backend::kLaunchIdHeader, kLaunch}};
};

}  // namespace

int main(int argc, char** argv) {
  veskor::backend::keep_freed_memory_for_reuse();
  const int documents = argc > 1 ? std::atoi(argv[1]) : 50;
  const std::filesystem::path path =
      argc > 2 ? std::filesystem::path(argv[2])
               : veskor::backend::testing::shared_documents_dir() / "pdf" / "testJournalParser.pdf";
  const std::string bytes = veskor::backend::testing::read_bytes(path.string());
  if (bytes.empty() || documents < 11) {
    std::fprintf(stderr, "usage: document_memory_bench [documents > 10] [PDF file]; cannot read %s\n",
                 path.c_str());
    return 2;
  }

  veskor::backend::testing::TestServices services;
  veskor::backend::testing::RunningServer server(services.server_config(kToken, kLaunch), services.services());
  Client client(server.client());
  const std::string filename = path.filename().string();

  std::vector<long> rss;
  for (int i = 0; i < documents; ++i) {
    step_growth.counting = i >= 10;
    step_growth.start();
    if (!client.one_document(filename, bytes)) return 1;
    step_growth.after("responses freed");
    rss.push_back(status_kib("VmRSS"));
    if ((i + 1) % 10 == 0) {
      // What the allocator hands out, beside what is resident: growth of the
      // one is held memory, of the other alone a fragmented heap.
      std::printf("  after %d documents: %.1f MiB resident, %.1f MiB allocated\n", i + 1, rss.back() / 1024.0,
                  static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd) / (1024.0 * 1024.0));
    }
  }
  const double after_ten = rss[9] / 1024.0;
  const double last = rss.back() / 1024.0;
  std::printf("%s through the API %d times (upload, detect, accept all, anonymize, export quality, export, delete)\n",
              filename.c_str(), documents);
  std::printf("resident after 10: %.1f MiB, after %d: %.1f MiB; growth %.1f MiB, %.2f MiB a document (target <= %ld MiB)\n",
              after_ten, documents, last, last - after_ten, (last - after_ten) / (documents - 10), kTargetMib);
  std::printf("allocated memory each step left, a document after the first ten:\n");
  for (const auto& [step, bytes] : step_growth.steps) {
    std::printf("  %-16s %+8.1f KiB\n", step, bytes / 1024.0 / (documents - 10));
  }
  std::fflush(stdout);
  if (std::getenv("VESKOR_BENCH_QUICK_EXIT")) std::_Exit(0);  // heap profilers then list what is still held
  return 0;
}
