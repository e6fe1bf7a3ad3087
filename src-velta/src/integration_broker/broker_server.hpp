// The integration broker's HTTP server on 127.0.0.1: started at most once per
// process, never stopped. Every request is answered one at a time by a single
// loop; the token is checked before routing and before any body is read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "held_connections/held_connections.hpp"
#include "lib/app_state.hpp"
#include "velta/app.hpp"

namespace veskor {

struct BrokerConfig {
  std::string app_version;
  // The current integration token, asked once per request.
  std::function<std::optional<std::string>()> token_source;
  // Answers nothing on success, else the error text the broker answers with 500.
  std::function<std::optional<std::string>(const std::string& document_id)> open_document;
  // Receives each request's log line ("broker GET /v1/info -> 200").
  std::function<void(const std::string&)> log;
};

// The limits the broker's connections are held to: the backend service's,
// with a body cap of its own and a cap on connections without the token.
ConnectionLimits broker_connection_limits();

// The port, or the error text.
using BrokerStart = std::variant<std::uint16_t, std::string>;

// Starts the broker for `host` once: the first call binds 127.0.0.1 on a
// port the system picks, records server and port and answers the port; later
// calls answer the recorded port. Concurrent calls are serialised by the
// host's lock, so only one server is ever made. `make_config` runs only when
// a server is made.
BrokerStart start_broker(IntegrationHost& host, const std::function<BrokerConfig()>& make_config);

// start_broker for the application's `IntegrationHost`, with the configured
// version, its token and the open-document intent.
BrokerStart start_integration_broker(velta::AppHandle& app);

}  // namespace veskor
