// Round trip of GET /v1/info with the token through the integration broker,
// against a bare HTTP server of the same library answering the same bytes.
// Both are measured in alternating batches over kept-alive connections and
// the medians of the batch means are compared, so that load from elsewhere
// on the machine falls on both alike. Prints both and their ratio (target:
// within 1.3x).
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "integration_broker/broker_protocol.hpp"
#include "integration_broker/broker_server.hpp"

namespace {

constexpr int kWarmUp = 200;
constexpr int kBatches = 15;
constexpr int kRoundsPerBatch = 500;
const std::string kToken = "0f8e4c1a-6d2b-4e7f-9a3c-5b1d2e3f4a5b";

// A client that keeps its connection, with the headers it sends.
struct Caller {
  Caller(std::uint16_t port, httplib::Headers headers) : client("127.0.0.1", port), headers(std::move(headers)) {
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (int i = 0; i < kWarmUp; ++i) client.Get("/v1/info", this->headers);
  }

  // The mean round trip of one batch, in microseconds.
  double batch() {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRoundsPerBatch; ++i) {
      auto res = client.Get("/v1/info", headers);
      if (!res || res->status != 200) {
        std::fprintf(stderr, "request failed\n");
        std::exit(1);
      }
    }
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kRoundsPerBatch;
  }

  httplib::Client client;
  httplib::Headers headers;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  veskor::IntegrationHost host;
  host.lock.lock().guard()->token = kToken;
  auto started = veskor::start_broker(host, [&host] {
    veskor::BrokerConfig config;
    config.app_version = "1.0.10";
    config.token_source = [&host] { return veskor::integration_token(host); };
    config.open_document = [](const std::string&) { return std::optional<std::string>(); };
    return config;
  });
  if (!std::holds_alternative<std::uint16_t>(started)) return 1;

  // Configured like the broker's server, so the difference is the broker's own work.
  httplib::Server bare;
  bare.set_tcp_nodelay(true);
  const std::string body = veskor::broker_info_body("1.0.10");
  bare.Get("/v1/info", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
  const int bare_port = bare.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  Caller to_broker(std::get<std::uint16_t>(started), {{veskor::kIntegrationTokenHeader, kToken}});
  Caller to_bare(static_cast<std::uint16_t>(bare_port), {});
  std::vector<double> broker_batches, bare_batches;
  for (int i = 0; i < kBatches; ++i) {
    broker_batches.push_back(to_broker.batch());
    bare_batches.push_back(to_bare.batch());
  }
  const double broker = median(broker_batches);
  const double plain = median(bare_batches);
  std::printf("broker GET /v1/info: %.1f us, bare server: %.1f us (medians of %d batches), ratio %.2fx (target <= 1.30x)\n", broker, plain,
              kBatches, broker / plain);
  bare.stop();
  serving.join();
  return 0;
}
