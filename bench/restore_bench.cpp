// Text restore of a long model answer: the stand-in's restore (the project's
// sealed mapping opened, the exact-restore check, the placeholder scan)
// against a bare single-pass replacement loop over the same text and mapping.
// Prints both times and their ratio; the target is within 2x of the loop.
// Also the same restore through the HTTP API, as the page asks for it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "deanonymization/text_restore.hpp"
#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

using namespace veskor::backend;

namespace {

constexpr int kEntities = 1000;
constexpr int kPlaceholders = 50'000;
constexpr int kRounds = 7;

template <typename Work>
double best_ms(Work&& work) {
  double best = 1e300;
  for (int i = 0; i < kRounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
  }
  return best;
}

// The floor: scan for "[", take everything to the next "]", look it up.
std::string bare_loop(const std::string& text, const std::unordered_map<std::string, std::string>& mapping) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('[', at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find(']', open);
    if (close == std::string::npos) break;
    out.append(text, at, open - at);
    const auto found = mapping.find(text.substr(open, close + 1 - open));
    if (found != mapping.end()) out += found->second;
    else out.append(text, open, close + 1 - open);
    at = close + 1;
  }
  out.append(text, at, std::string::npos);
  return out;
}

}  // namespace

int main() {
  testing::TestServices test_services;
  Services& services = test_services.services();

  // One anonymized document gives the project its mapping of kEntities people.
  std::string letter;
  std::vector<std::pair<std::size_t, std::string>> names;
  for (int i = 0; i < kEntities; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Person%04d", i);
    names.emplace_back(letter.size(), name);
    letter += std::string(name) + " ";
  }
  documents::NewDocument document{"default", letter, letter, "names.txt", "text/plain", {}, {}, {}};
  const std::string id = services.documents().create(document).id;
  for (const auto& [at, name] : names) {
    services.detections().add(id, {static_cast<std::int64_t>(at), static_cast<std::int64_t>(at + name.size()), name,
                                   "PERSON", std::nullopt});
  }
  const auto anonymized = services.anonymization().anonymize(id, {});
  const auto& view = std::get<anonymization::ResultView>(anonymized);

  std::unordered_map<std::string, std::string> mapping;
  for (const auto& entry : view.outcome.mapping) mapping.emplace(entry.placeholder, entry.original_text);

  // About 5 MB of answer with kPlaceholders placeholders, a few unknown.
  std::string answer;
  answer.reserve(5'300'000);
  const std::string filler = "Die Antwort des Modells fasst zusammen, was in dem Schreiben steht, und schlaegt vor: ";
  for (int i = 0; i < kPlaceholders; ++i) {
    answer += filler;
    answer += i % 100 == 99 ? "[ORG_" + std::to_string(i) + "]" : "[PERSON_" + std::to_string(1 + (i * 7) % kEntities) + "]";
    answer += i % 10 == 9 ? "\n" : " ";
  }

  std::string floor_out;
  const double floor_ms = best_ms([&] { floor_out = bare_loop(answer, mapping); });
  std::variant<deanonymization::RestoredText, security::KeyProblem> restored;
  const double stand_in_ms = best_ms([&] { restored = services.deanonymization().restore_text("default", answer); });
  const auto* text = std::get_if<deanonymization::RestoredText>(&restored);
  if (!text || text->restored_text != floor_out || text->replacements_made != kPlaceholders - kPlaceholders / 100) {
    std::fprintf(stderr, "restore_bench: the stand-in's restore differs from the floor's\n");
    return 1;
  }
  // The scan alone, over a table already built.
  auto table = std::get<deanonymization::RestoreTable>(services.deanonymization().table("default"));
  const double scan_ms = best_ms([&] { (void)deanonymization::restore_text(answer, table); });

  const double table_ms = best_ms([&] { (void)services.deanonymization().table("default"); });
  const double stored_ms = best_ms([&] { (void)services.anonymization().anonymized(id); });

  // The same restore as the page asks for it: the request and its answer
  // through the HTTP API of an in-process server.
  testing::RunningServer server(test_services.server_config("bench-token", "bench-launch"), services);
  httplib::Client client = server.client();
  const httplib::Headers auth = {{kTokenHeader, "bench-token"}, {kLaunchIdHeader, "bench-launch"}};
  const std::string request = nlohmann::json{{"project_id", "default"}, {"text", answer}}.dump();
  const double api_ms = best_ms([&] {
    const auto answered = client.Post("/api/anonymization/deanonymize", auth, request, "application/json");
    if (!answered || answered->status != 200) {
      std::fprintf(stderr, "restore_bench: the API's restore failed\n");
      std::exit(1);
    }
  });

  std::printf("text restore: %.1f MB, %d placeholders, %d mapping entries\n", answer.size() / 1e6, kPlaceholders,
              static_cast<int>(mapping.size()));
  std::printf("  bare loop (floor): %8.2f ms\n", floor_ms);
  std::printf("  stand-in restore:  %8.2f ms  (scan alone %.2f ms)\n", stand_in_ms, scan_ms);
  std::printf("  of which: mapping opened %.2f ms, stored result read for the exact check %.2f ms\n", table_ms,
              stored_ms);
  std::printf("  through the API (request and answer): %.2f ms\n", api_ms);
  std::printf("  ratio stand-in / floor: %.2fx (target <= 2x)\n", stand_in_ms / floor_ms);
  return 0;
}
