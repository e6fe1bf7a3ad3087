// A project's document list with 2,000 documents, through the endpoint the
// page calls and through the store alone: file names sealed (as stored now)
// against the same rows with the names in the clear column (as stored
// before). Prints the best of several rounds and the ratio; the target is
// at most 1.2x.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

using namespace veskor::backend;

namespace {

constexpr int kDocuments = 2000;
constexpr int kRounds = 15;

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

struct Figures {
  double endpoint_ms;
  double store_ms;
};

Figures measure(testing::TestServices& services, httplib::Client& client, const httplib::Headers& auth) {
  Figures f{};
  f.endpoint_ms = best_ms([&] {
    auto res = client.Get("/api/projects/default/documents", auth);
    if (!res || res->status != 200 || res->body.size() < kDocuments * 50) std::abort();
  });
  f.store_ms = best_ms([&] {
    if (services.services().documents().list_by_project("default").size() != kDocuments) std::abort();
  });
  return f;
}

}  // namespace

int main() {
  testing::TestServices services;
  // Like the credential store, which answers again within a second without a look-up.
  services.memory_key_store().reuse = std::chrono::seconds(1);
  documents::DocumentStore& store = services.services().documents();
  for (int i = 0; i < kDocuments; ++i) {
    documents::NewDocument document;
    document.project_id = "default";
    document.text = "Schreiben Nr. " + std::to_string(i);
    document.original_bytes = document.text;
    document.filename = "Akte " + std::to_string(i) + " Mustermann gegen Beispiel GmbH.pdf";
    document.mime_type = "application/pdf";
    store.create(document);
  }
  testing::RunningServer server(services.server_config("bench-token", "bench-launch"), services.services());
  httplib::Client client = server.client();
  const httplib::Headers auth = {{kTokenHeader, "bench-token"}, {kLaunchIdHeader, "bench-launch"}};

  const Figures sealed = measure(services, client, auth);

  // The same rows as they were stored before: the names in the clear column.
  const auto names = store.list_by_project("default");
  {
    auto session = services.services().database().session();
    storage::Transaction transaction(session.connection());
    for (const auto& summary : names) {
      session.connection()
          .prepare("UPDATE documents SET filename = ?2, filename_sealed = NULL WHERE id = ?1")
          .bind(1, summary.id)
          .bind(2, summary.filename)
          .run();
    }
    transaction.commit();
  }
  const Figures clear = measure(services, client, auth);

  std::printf("document list, %d documents (best of %d)\n", kDocuments, kRounds);
  std::printf("  endpoint: names in the clear %.2f ms, sealed %.2f ms, ratio %.2f\n", clear.endpoint_ms,
              sealed.endpoint_ms, sealed.endpoint_ms / clear.endpoint_ms);
  std::printf("  store:    names in the clear %.2f ms, sealed %.2f ms, ratio %.2f\n", clear.store_ms,
              sealed.store_ms, sealed.store_ms / clear.store_ms);
  return 0;
}
