#pragma once

#include <httplib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "api/routes.hpp"
#include "server/http_server.hpp"
#include "test_services.hpp"

namespace veskor::backend::testing {

// An HttpServer bound to a kernel-chosen loopback port and served on a
// thread of its own for the lifetime of this object. Without services of
// the caller's it works on TestServices of its own.
class RunningServer {
 public:
  explicit RunningServer(ServerConfig config) : owned_(std::make_unique<TestServices>()) {
    start(std::move(config), owned_->services());
  }
  RunningServer(ServerConfig config, Services& services) { start(std::move(config), services); }
  ~RunningServer() {
    server_->stop();
    thread_.join();
  }
  RunningServer(const RunningServer&) = delete;
  RunningServer& operator=(const RunningServer&) = delete;

  std::uint16_t port() const { return server_->port(); }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port());
    c.set_connection_timeout(5);
    // A large PDF's export and its check, under the sanitizers on a busy
    // two-core machine, may take longer than half a minute.
    c.set_read_timeout(120);
    return c;
  }

 private:
  void start(ServerConfig config, Services& services) {
    server_ = std::make_unique<HttpServer>(std::move(config), api::routes(services));
    if (auto error = server_->bind()) throw std::runtime_error(*error);
    thread_ = std::thread([this] { server_->run(); });
  }

  std::unique_ptr<TestServices> owned_;
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
};

}  // namespace veskor::backend::testing
