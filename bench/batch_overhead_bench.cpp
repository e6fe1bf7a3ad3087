// Batch overhead: 20 small documents uploaded and detected as a batch (with
// the batch's own requests: create, upload naming the item, refresh, item
// updates, finish) against the same 20 uploads and detections made one by
// one, through the same HTTP API of an in-process server. Prints the ratio;
// the target is within 1.2x.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/sse_client.hpp"
#include "support/test_services.hpp"

using namespace veskor::backend;
using Json = nlohmann::json;

namespace {

// Twenty documents per pass; each mode is timed over five passes, and only the fastest pass
// counts.
constexpr int kDocuments = 20;
constexpr int kRounds = 5;
// The same token and launch id are passed to server_config in main and sent as headers on every
// request.
constexpr const char* kToken = "bench-token";
constexpr const char* kLaunch = "bench-launch";

// The letter differs only by the number in the name and the mail address. Its byte size is what
// batch() announces as size_bytes, so the announced size matches the uploaded file.
std::string letter(int i) {
  return "Sehr geehrte Frau Beispiel" + std::to_string(i) +
         ",\nbitte melden Sie sich unter 030 1234567 oder per Mail an person" + std::to_string(i) +
         "@example.org.\nMit freundlichen Gruessen\n";
}

// Wraps one kept HTTP client with fixed auth headers. It throws std::runtime_error on any
// unexpected answer rather than exiting, so a failure ends main through an uncaught exception.
class Client {
 public:
  explicit Client(const testing::RunningServer& server) : server_(server), http_(server.client()) {}

  // No result (no connection) or any other status throws, with the status and body in the message
  // when there is an answer. Otherwise the body is parsed as JSON, so the endpoint must answer
  // JSON.
  Json call(const httplib::Result& res, int status) {
    if (!res || res->status != status) {
      throw std::runtime_error("unexpected answer: " + (res ? std::to_string(res->status) + " " + res->body : "none"));
    }
    return Json::parse(res->body);
  }
  Json post(const std::string& path, const Json& body, int status) {
    return call(http_.Post(path.c_str(), auth_, body.dump(), "application/json"), status);
  }
  Json patch(const std::string& path, const Json& body) {
    return call(http_.Patch(path.c_str(), auth_, body.dump(), "application/json"), 200);
  }
  Json get(const std::string& path) { return call(http_.Get(path.c_str(), auth_), 200); }
  // Multipart upload with the file and project_id. batch_item_id is added only for a non-empty
  // item_id, which ties the upload to that batch item. It returns the new document's id from the
  // 201 answer.
  std::string upload(int i, const std::string& item_id) {
    httplib::MultipartFormDataItems items = {{"file", letter(i), "brief" + std::to_string(i) + ".txt", "text/plain"},
                                             {"project_id", "default", "", ""}};
    if (!item_id.empty()) items.push_back({"batch_item_id", item_id, "", ""});
    return call(http_.Post("/api/documents/upload", auth_, items), 201)["id"];
  }
  // Each detection uses a fresh client from server_.client() rather than the kept http_.
  void detect(const std::string& id) {
    httplib::Client client = server_.client();
    testing::stream_request(client, "POST", "/api/documents/" + id + "/detect", auth_);
  }

 private:
  const testing::RunningServer& server_;
  httplib::Client http_;
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

void singles(Client& client) {
  for (int i = 0; i < kDocuments; ++i) client.detect(client.upload(i, ""));
}

// This is the page's batch flow, all of it timed. Create the batch with names and sizes, upload
// each file naming its item, and refresh after each upload. Then mark each item detecting, detect
// it and mark it detected. Finally mark the batch completed.
void batch(Client& client) {
  Json items = Json::array();
  for (int i = 0; i < kDocuments; ++i) items.push_back({{"filename", "brief" + std::to_string(i) + ".txt"}, {"size_bytes", letter(i).size()}});
  Json made = client.post("/api/batches", {{"project_id", "default"}, {"items", items}}, 201);
  const std::string id = made["id"];
  for (int i = 0; i < kDocuments; ++i) {
    // This relies on the answer listing items in the order they were sent, so upload i goes to
    // item i.
    client.upload(i, made["items"][i]["id"]);
    made = client.get("/api/batches/" + id);
  }
  // The document_id of each item is read from this last answer, after every upload has been made.
  made = client.get("/api/batches/" + id);
  for (const Json& item : made["items"]) {
    const std::string item_path = "/api/batches/" + id + "/items/" + std::string(item["id"]);
    client.patch(item_path, {{"status", "detecting"}});
    client.detect(item["document_id"]);
    client.patch(item_path, {{"status", "detected"}});
  }
  client.patch("/api/batches/" + id, {{"status", "completed"}});
}

template <typename Work>
double best_ms(Work&& work) {
  // Starting far above any real time means the first pass always replaces it.
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main() {
  testing::TestServices services;
  testing::RunningServer server(services.server_config(kToken, kLaunch), services.services());
  Client client(server);
  // This pass is not timed, so one-time costs of the first requests fall outside the measured
  // passes.
  singles(client);  // warm up
  const double single_ms = best_ms([&] { singles(client); });
  const double batch_ms = best_ms([&] { batch(client); });
  std::printf("batch overhead: %d small documents uploaded and detected\n", kDocuments);
  std::printf("  one by one:  %8.2f ms\n", single_ms);
  std::printf("  as a batch:  %8.2f ms\n", batch_ms);
  // For example, 120 ms as a batch against 100 ms one by one prints 1.20x, exactly at the target.
  std::printf("  ratio batch / one by one: %.2fx (target <= 1.2x)\n", batch_ms / single_ms);
  return 0;
}
