// Detection of one short letter in a project of 1, 100 and 1,000 documents,
// through the endpoint the review calls. The other documents are letters
// about the people of one case file (a pool of 40), each with its findings
// confirmed, so the project has learnt its people. Prints the best of
// several rounds, taken in turn, and the ratio to the project of one; the
// target is at most 1.2x at 1,000 documents.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/sse_client.hpp"
#include "support/test_services.hpp"
#include "util/utf16.hpp"

using namespace veskor::backend;

namespace {

constexpr int kRounds = 15;
constexpr std::array<int, 3> kSizes = {1, 100, 1000};

constexpr std::array<const char*, 8> kGiven = {"Annegret", "Hinrich", "Frieda",   "Ortwin",
                                               "Mechthild", "Bertold", "Ute",     "Jorinde"};
constexpr std::array<const char*, 5> kFamily = {"Quedenfeld", "Ommerborn", "Brakelmann", "Osterkamp", "Habermehl"};

double ms_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string person(int i) {
  return std::string(kGiven[i % kGiven.size()]) + " " + kFamily[(i / kGiven.size()) % kFamily.size()];
}

// A letter about one person of the pool, its name stored as a confirmed finding.
void add_letter(Services& services, const std::string& project_id, int i) {
  const std::string name = person(i);
  documents::NewDocument document;
  document.project_id = project_id;
  document.text = "Schreiben Nr. " + std::to_string(i) + ": Telefonat mit " + name +
                  " am Montag wegen der Unterlagen zur Akte.";
  document.original_bytes = document.text;
  document.filename = "Schreiben " + std::to_string(i) + ".txt";
  document.mime_type = "text/plain";
  const documents::Document stored = services.documents().create(document);
  const std::size_t at = util::utf16_length(document.text.substr(0, document.text.find(name)));
  detection::Detection found;
  found.start = found.original_start = at;
  found.end = found.original_end = at + util::utf16_length(name);
  found.text = name;
  found.pii_type = "PERSON";
  found.confidence = 0.9;
  found.source = "gazetteer";
  services.detections().replace_all(stored.id, std::vector<documents::DetectionInput>{{found, "confirmed"}});
}

}  // namespace

int main() {
  testing::TestServices services;
  services.memory_key_store().reuse = std::chrono::seconds(1);
  Services& all = services.services();
  const std::string letter =
      "Sehr geehrte Frau Quedenfeld,\nwie mit Herrn Ommerborn besprochen, senden wir Ihnen die Unterlagen. "
      "Rückfragen bitte an Jorinde Habermehl unter 0171 2345678.\nMit freundlichen Grüßen\nBertold Osterkamp";
  std::vector<std::string> measured;
  for (const int size : kSizes) {
    const std::string project_id = all.projects().create("Akte mit " + std::to_string(size)).id;
    for (int i = 1; i < size; ++i) add_letter(all, project_id, i);
    documents::NewDocument document;
    document.project_id = project_id;
    document.text = letter;
    document.original_bytes = letter;
    document.filename = "Brief.txt";
    document.mime_type = "text/plain";
    measured.push_back(all.documents().create(document).id);
  }

  testing::RunningServer server(services.server_config("bench-token", "bench-launch"), all);
  httplib::Client client = server.client();
  const httplib::Headers auth = {{kTokenHeader, "bench-token"}, {kLaunchIdHeader, "bench-launch"}};
  const auto detect = [&](const std::string& id) {
    const auto answer = testing::stream_request(client, "POST", "/api/documents/" + id + "/detect?force=true", auth);
    if (answer.status != 200 || answer.body.find("event: complete") == std::string::npos) std::abort();
  };
  std::array<double, kSizes.size()> best;
  best.fill(1e300);
  for (int round = 0; round < kRounds; ++round) {
    for (std::size_t k = 0; k < kSizes.size(); ++k) best[k] = std::min(best[k], ms_of([&] { detect(measured[k]); }));
  }
  std::printf("detection of one letter against project size (best of %d rounds, taken in turn)\n", kRounds);
  for (std::size_t k = 0; k < kSizes.size(); ++k) {
    std::printf("  %5d documents: %.2f ms, ratio %.2f\n", kSizes[k], best[k], best[k] / best[0]);
  }
  return 0;
}
