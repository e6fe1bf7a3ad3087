// Round trip of GET /v1/info with the token through the integration broker,
// against a bare HTTP server of the same library answering the same bytes.
// Prints both means and their ratio (target: within 1.3x).
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "integration_broker/broker_protocol.hpp"
#include "integration_broker/broker_server.hpp"

namespace {

constexpr int kWarmUp = 200;
constexpr int kRounds = 5000;
const std::string kToken = "0f8e4c1a-6d2b-4e7f-9a3c-5b1d2e3f4a5b";

double mean_microseconds(std::uint16_t port, const httplib::Headers& headers) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  for (int i = 0; i < kWarmUp; ++i) client.Get("/v1/info", headers);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kRounds; ++i) {
    auto res = client.Get("/v1/info", headers);
    if (!res || res->status != 200) {
      std::fprintf(stderr, "request failed\n");
      std::exit(1);
    }
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / kRounds;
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

  httplib::Server bare;
  const std::string body = veskor::broker_info_body("1.0.10");
  bare.Get("/v1/info", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(body, "application/json");
  });
  const int bare_port = bare.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { bare.listen_after_bind(); });
  while (!bare.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const double broker = mean_microseconds(std::get<std::uint16_t>(started), {{veskor::kIntegrationTokenHeader, kToken}});
  const double plain = mean_microseconds(static_cast<std::uint16_t>(bare_port), {});
  std::printf("broker GET /v1/info: %.1f us, bare server: %.1f us, ratio %.2fx (target <= 1.30x)\n", broker, plain,
              broker / plain);
  bare.stop();
  serving.join();
  return 0;
}
