#pragma once

#include <httplib.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "server/http_server.hpp"

namespace veskor::backend::testing {

// An HttpServer bound to a kernel-chosen loopback port and served on a
// thread of its own for the lifetime of this object.
class RunningServer {
 public:
  explicit RunningServer(ServerConfig config)
      : server_(std::make_unique<HttpServer>(std::move(config))) {
    if (auto error = server_->bind()) throw std::runtime_error(*error);
    thread_ = std::thread([this] { server_->run(); });
  }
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
    c.set_read_timeout(5);
    return c;
  }

 private:
  std::unique_ptr<HttpServer> server_;
  std::thread thread_;
};

}  // namespace veskor::backend::testing
