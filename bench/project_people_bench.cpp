// Detection and confirming of one short letter in a project of 1, 100 and
// 1,000 reviewed documents, through the endpoints the review calls, as a
// user works: every letter of the project was pasted, detected and its
// findings confirmed. The letters are about the people of one case file (a
// pool of 40), so the project has learnt its people. Prints the best of
// several rounds, taken in turn, and the ratios to the project of one; the
// target is at most 1.2x at 1,000 documents for both.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api_bench_client.hpp"
#include "support/running_server.hpp"
#include "support/sse_client.hpp"
#include "support/test_services.hpp"

using namespace veskor::backend;
using Json = nlohmann::json;

namespace {

constexpr int kRounds = 15;
constexpr std::array<int, 3> kSizes = {1, 100, 1000};

using veskor::bench::ms_of;

std::string person(int i) {
  return std::string(veskor::bench::kGivenNames[i % veskor::bench::kGivenNames.size()]) + " " +
         veskor::bench::kFamilyNames[(i / veskor::bench::kGivenNames.size()) % veskor::bench::kFamilyNames.size()];
}

class Api : public veskor::bench::BenchApi {
 public:
  explicit Api(httplib::Client& client) : BenchApi(client, "project_people_bench") {}
  std::string project(const std::string& name) { return call("POST", "/api/projects", {{"name", name}}, 201)["id"]; }
  std::string paste(const std::string& project_id, const std::string& text) {
    return call("POST", "/api/documents/paste", {{"text", text}, {"project_id", project_id}}, 201)["id"];
  }
  void detect(const std::string& id) {
    const auto answer = testing::stream_request(client_, "POST", "/api/documents/" + id + "/detect?force=true", auth_);
    if (answer.status != 200 || answer.body.find("event: complete") == std::string::npos) {
      std::fprintf(stderr, "project_people_bench: detection failed\n");
      std::exit(1);
    }
  }
  void bulk(const std::string& id, const char* action) {
    call("POST", "/api/documents/" + id + "/detections/bulk-update", {{"action", action}}, 200);
  }
};

}  // namespace

int main() {
  testing::TestServices services;
  services.memory_key_store().reuse = std::chrono::seconds(1);
  Services& all = services.services();
  testing::RunningServer server(services.server_config("bench-token", "bench-launch"), all);
  httplib::Client client = server.client();
  Api api(client);

  const std::string letter =
      "Sehr geehrte Frau Quedenfeld,\nwie mit Herrn Ommerborn besprochen, senden wir Ihnen die Unterlagen. "
      "Rückfragen bitte an Jorinde Habermehl unter 0171 2345678.\nMit freundlichen Grüßen\nBertold Osterkamp";
  std::vector<std::string> measured;
  for (const int size : kSizes) {
    const std::string project_id = api.project("Akte mit " + std::to_string(size));
    for (int i = 1; i < size; ++i) {
      const std::string id = api.paste(project_id, "Schreiben Nr. " + std::to_string(i) + ": Telefonat mit " +
                                                       person(i) + " am Montag wegen der Unterlagen zur Akte.");
      api.detect(id);
      api.bulk(id, "confirm_all");
    }
    measured.push_back(api.paste(project_id, letter));
  }

  std::array<double, kSizes.size()> detection;
  std::array<double, kSizes.size()> confirming;
  detection.fill(1e300);
  confirming.fill(1e300);
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < kSizes.size(); ++k) {
      detection[k] = std::min(detection[k], ms_of([&] { api.detect(measured[k]); }));
      confirming[k] = std::min(confirming[k], ms_of([&] { api.bulk(measured[k], "confirm_all"); }));
      api.bulk(measured[k], "reset_all");
    }
  }
  std::printf("one letter against project size (reviewed documents; best of %d rounds, taken in turn)\n", kRounds);
  for (std::size_t k = 0; k < kSizes.size(); ++k) {
    std::printf("  %5d documents: detection %.2f ms (ratio %.2f), confirming %.2f ms (ratio %.2f)\n", kSizes[k],
                detection[k], detection[k] / detection[0], confirming[k], confirming[k] / confirming[0]);
  }
  return 0;
}
