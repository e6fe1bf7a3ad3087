// A project's document list with 2,000 documents, through the endpoint the
// page calls and through the store alone: file names sealed (as stored now)
// against the same kind of rows with the names in the clear column (as
// stored before), in two projects listed in turn. Prints the best of several
// rounds and the ratio; the target is at most 1.2x.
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
constexpr int kRounds = 40;

double ms_of(const auto& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void add_documents(documents::DocumentStore& store, const std::string& project_id) {
  for (int i = 0; i < kDocuments; ++i) {
    documents::NewDocument document;
    document.project_id = project_id;
    document.text = "Schreiben Nr. " + std::to_string(i);
    document.original_bytes = document.text;
    document.filename = "Akte " + std::to_string(i) + " Mustermann gegen Beispiel GmbH.pdf";
    document.mime_type = "application/pdf";
    store.create(document);
  }
}

}  // namespace

int main() {
  testing::TestServices services;
  // Like the credential store, which answers again within a second without a look-up.
  services.memory_key_store().reuse = std::chrono::seconds(1);
  documents::DocumentStore& store = services.services().documents();
  const std::string sealed_project = "default";
  const std::string clear_project = services.services().projects().create("Klartext").id;
  add_documents(store, sealed_project);
  add_documents(store, clear_project);

  // The second project's rows as they were stored before: names in the clear column.
  const auto names = store.list_by_project(clear_project);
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

  testing::RunningServer server(services.server_config("bench-token", "bench-launch"), services.services());
  httplib::Client client = server.client();
  const httplib::Headers auth = {{kTokenHeader, "bench-token"}, {kLaunchIdHeader, "bench-launch"}};
  const auto endpoint = [&](const std::string& project_id) {
    auto res = client.Get(("/api/projects/" + project_id + "/documents").c_str(), auth);
    if (!res || res->status != 200 || res->body.size() < kDocuments * 50) std::abort();
  };
  const auto listed = [&](const std::string& project_id) {
    if (store.list_by_project(project_id).size() != kDocuments) std::abort();
  };

  double endpoint_clear = 1e300, endpoint_sealed = 1e300, store_clear = 1e300, store_sealed = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    endpoint_clear = std::min(endpoint_clear, ms_of([&] { endpoint(clear_project); }));
    endpoint_sealed = std::min(endpoint_sealed, ms_of([&] { endpoint(sealed_project); }));
    store_clear = std::min(store_clear, ms_of([&] { listed(clear_project); }));
    store_sealed = std::min(store_sealed, ms_of([&] { listed(sealed_project); }));
  }
  std::printf("document list, %d documents (best of %d rounds, taken in turn)\n", kDocuments, kRounds);
  std::printf("  endpoint: names in the clear %.2f ms, sealed %.2f ms, ratio %.2f\n", endpoint_clear,
              endpoint_sealed, endpoint_sealed / endpoint_clear);
  std::printf("  store:    names in the clear %.2f ms, sealed %.2f ms, ratio %.2f\n", store_clear, store_sealed,
              store_sealed / store_clear);
  return 0;
}
