// Anonymization of a reviewed document through the endpoints the review
// calls, as a user works: the document's findings confirmed, it is
// anonymized (POST .../anonymize), the page reads the result (GET
// .../anonymized), and it is anonymized once more with nothing changed. A
// letter of one page and a case file of about thirty; only the first
// mention of each person is a finding, so the other places of the names are
// found by the anonymization. Each round anonymizes a fresh copy in the same
// project; prints the best of several rounds of each step.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "api_bench_client.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"
#include "util/utf16.hpp"

using namespace veskor::backend;

namespace {

constexpr int kRounds = 9;

using veskor::bench::kFamilyNames;
using veskor::bench::kGivenNames;
using veskor::bench::ms_of;

std::string given(int i) { return kGivenNames[i % kGivenNames.size()]; }
std::string family(int i) { return kFamilyNames[(i / kGivenNames.size()) % kFamilyNames.size()]; }

// A document of `paragraphs` paragraphs about the people of a pool of 40 and
// its findings: each person's first full name, every salutation with a
// family name and every telephone number. The other mentions are left to
// the anonymization.
struct Reviewed {
  std::string text;
  std::vector<documents::DetectionInput> findings;
};

Reviewed reviewed_document(int paragraphs) {
  Reviewed out;
  std::set<int> named;
  auto add = [&out](const std::string& value, const char* type) {
    const std::size_t at = util::utf16_length(out.text);
    out.text += value;
    detection::Detection found;
    found.start = found.original_start = at;
    found.end = found.original_end = at + util::utf16_length(value);
    found.text = value;
    found.pii_type = type;
    found.confidence = 0.9;
    found.source = "gazetteer";
    out.findings.push_back({found, "confirmed"});
  };
  auto mention = [&](int person) {
    const std::string name = given(person) + " " + family(person);
    if (named.insert(person).second) {
      add(name, "PERSON");
    } else {
      out.text += name;
    }
  };
  for (int i = 0; i < paragraphs; ++i) {
    const int first = (i * 7) % 40;
    const int second = (i * 11 + 3) % 40;
    out.text += "Am " + std::to_string(1 + i % 28) + ". des Monats sprachen ";
    mention(first);
    out.text += " und ";
    mention(second);
    out.text += " über die Unterlagen zur Akte. ";
    out.text += i % 2 == 0 ? "Frau " : "Herr ";
    add(family(first), "PERSON");
    out.text += " bestätigte den Termin; Rückruf unter ";
    add("030 " + std::to_string(2000000 + i * 37), "PHONE");
    out.text += ". Danach schrieb " + given(second) + " " + family(second) + " an die Kanzlei.\n";
  }
  return out;
}

}  // namespace

int main() {
  testing::TestServices services;
  services.memory_key_store().reuse = std::chrono::seconds(1);
  Services& all = services.services();
  testing::RunningServer server(services.server_config("bench-token", "bench-launch"), all);
  httplib::Client client = server.client();
  veskor::bench::BenchApi api(client, "anonymization_bench");

  std::printf("anonymization of a reviewed document through the API (best of %d rounds)\n", kRounds);
  for (const int paragraphs : {12, 400}) {
    const Reviewed document = reviewed_document(paragraphs);
    const std::string project_id = all.projects().create("Akte " + std::to_string(paragraphs)).id;
    double first = 1e300;
    double read = 1e300;
    double again = 1e300;
    for (int round = 0; round < kRounds; ++round) {
      documents::NewDocument made{project_id, document.text, document.text, "Akte.txt", "text/plain", {}, {}, {}};
      const std::string id = all.documents().create(made).id;
      all.detections().replace_all(id, document.findings);
      const std::string base = "/api/documents/" + id;
      first = std::min(first, ms_of([&] { api.send("POST", base + "/anonymize", 200); }));
      read = std::min(read, ms_of([&] { api.send("GET", base + "/anonymized", 200); }));
      again = std::min(again, ms_of([&] { api.send("POST", base + "/anonymize", 200); }));
    }
    std::printf("  %.0f KB, %zu findings: anonymize %.2f ms, result read %.2f ms, anonymize again %.2f ms\n",
                static_cast<double>(document.text.size()) / 1000.0, document.findings.size(), first, read, again);
  }
  return 0;
}
