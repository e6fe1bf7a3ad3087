// The broker's HTTP server on the loopback address: the token check and the
// routing before any body is read, the open-document body within its limit,
// one request handled at a time, and the single start.
#include "integration_broker/broker_server.hpp"

#include <httplib.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include "held_connections/held_connections.hpp"
#include "integration_broker/broker_protocol.hpp"
#include "integration_broker/open_document_intent.hpp"
#include "lib/host_files.hpp"

namespace veskor {

ConnectionLimits broker_connection_limits() {
  ConnectionLimits limits;
  // Room for the largest body read plus the framing of a chunked one; what
  // goes past it fails the read and is answered 413.
  limits.max_body_bytes = kBrokerMaxBody + 4096;
  // Any local program can connect: beyond these, a connection that has not
  // shown the token has a moment to send its request, not the full waits.
  limits.unproven_cap = 32;
  limits.unproven_grace = std::chrono::milliseconds(200);
  return limits;
}

// The server and the one lock that puts its requests into a single line.
class BrokerServer {
 public:
  explicit BrokerServer(BrokerConfig config) : config_(std::move(config)) { install(); }

  HeldConnectionsServer& http() { return server_; }

 private:
  using HandlerResponse = httplib::Server::HandlerResponse;

  static void answer(httplib::Response& res, const BrokerAnswer& answer) {
    res.status = answer.status;
    if (answer.status != 204) res.set_content(answer.body, "application/json");
  }

  static std::optional<std::string> presented_token(const httplib::Request& req) {
    // Header names are matched without regard to ASCII case.
    if (!req.has_header(kIntegrationTokenHeader)) return std::nullopt;
    return req.get_header_value(kIntegrationTokenHeader);
  }

  // The message of a refused head, in the broker's own words.
  static std::string head_refusal_message(const HeadRefusal& refusal) {
    switch (refusal.fault) {
      case HeadRefusal::Fault::ContentLength:
        return "invalid Content-Length";
      case HeadRefusal::Fault::TransferEncoding:
        return refusal.status == 501 ? "unsupported Transfer-Encoding" : "invalid Transfer-Encoding";
      case HeadRefusal::Fault::ContentEncoding:
        return "unsupported Content-Encoding";
      case HeadRefusal::Fault::Host:
        return "invalid Host";
      default:
        return "invalid request head";
    }
  }

  // Runs before routing and before any body is read: the token check, the
  // request head's checks and the routing table on the raw request target.
  // Only an admitted open-document request goes on to have its body read.
  HandlerResponse screen(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard<std::mutex> loop(loop_);
    if (!token_matches(presented_token(req), config_.token_source())) {
      answer(res, {401, json_error_body("invalid token")});
    } else {
      HeldConnectionsServer::mark_proven();
      if (const auto refusal = HeldConnectionsServer::head_refusal()) {
        answer(res, {refusal->status, json_error_body(head_refusal_message(*refusal))});
      } else {
        const BodyFraming body = HeldConnectionsServer::body_framing();
        switch (route_broker_request(req.method, request_path(req.target))) {
          case BrokerRoute::Info:
            answer(res, {200, broker_info_body(config_.app_version)});
            break;
          case BrokerRoute::OpenDocument:
            if (body.kind != BodyFraming::Kind::Length || body.length <= kBrokerMaxBody)
              return HandlerResponse::Unhandled;
            answer(res, {413, json_error_body("request body too large")});
            break;
          case BrokerRoute::NotFound:
            answer(res, {404, json_error_body("not found")});
            break;
        }
      }
    }
    // A body that was never read must not be taken for the next request.
    if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding") ||
        HeldConnectionsServer::head_refusal() || HeldConnectionsServer::body_framing().has_body())
      res.set_header("Connection", "close");
    return HandlerResponse::Handled;
  }

  void open_document(const httplib::Request&, httplib::Response& res, const httplib::ContentReader& read) {
    std::string body;
    bool overflow = false;
    const bool complete = read([&](const char* data, std::size_t length) {
      const std::size_t room = kBrokerMaxBody + 1 - body.size();
      body.append(data, std::min(length, room));
      overflow = body.size() > kBrokerMaxBody;
      return !overflow;
    });
    std::lock_guard<std::mutex> loop(loop_);
    if (overflow || (!complete && HeldConnectionsServer::body_over_cap())) {
      res.set_header("Connection", "close");
      return answer(res, {413, json_error_body("request body too large")});
    }
    if (!complete) {
      res.set_header("Connection", "close");
      return answer(res, {400, json_error_body("unreadable request body")});
    }
    DecodedOpenDocument decoded = decode_open_document_request(body);
    if (!decoded.document_id) return answer(res, decoded.refusal);
    if (auto error = config_.open_document(*decoded.document_id)) return answer(res, {500, json_error_body(*error)});
    answer(res, {204, {}});
  }

  void install() {
    server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      return screen(req, res);
    });
    server_.Post("/v1/open-document",
                 [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
                   open_document(req, res, read);
                 });
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      if (config_.log)
        config_.log("broker " + req.method + " " + std::string(request_path(req.target)) + " -> " +
                    std::to_string(res.status));
    });
  }

  BrokerConfig config_;
  HeldConnectionsServer server_{broker_connection_limits()};
  std::mutex loop_;
};

BrokerStart start_broker(IntegrationHost& host, const std::function<BrokerConfig()>& make_config) {
  auto locked = host.lock.lock();
  if (locked.poisoned()) return std::string("integration state unavailable");
  IntegrationHostValue& value = *locked.guard();
  if (value.server && value.port) return *value.port;

  auto server = std::make_shared<BrokerServer>(make_config());
  errno = 0;
  const int port = server->http().bind_to_any_port("127.0.0.1");
  if (port <= 0 || port > 65535) {
    const int error = errno;
    return "the integration broker could not bind: " +
           std::string(error != 0 ? std::strerror(error) : "the address could not be bound");
  }
  if (!server->http().widen_backlog())
    return "the integration broker could not bind: " + std::string(std::strerror(errno));
  try {
    std::thread([server] { server->http().listen_after_bind(); }).detach();
  } catch (const std::system_error& e) {
    return "the integration broker could not bind: " + std::string(e.what());
  }
  value.port = static_cast<std::uint16_t>(port);
  value.server = server;
  host_log("Integration broker listening on 127.0.0.1:" + std::to_string(port));
  return *value.port;
}

BrokerStart start_integration_broker(velta::AppHandle& app) {
  auto host = app.try_state<IntegrationHost>();
  if (!host) return std::string("integration state unavailable");
  return start_broker(*host, [&app, host] {
    BrokerConfig config;
    config.app_version = app.context().config.version.value_or("unknown");
    config.token_source = [weak = std::weak_ptr<IntegrationHost>(host)]() -> std::optional<std::string> {
      auto alive = weak.lock();
      return alive ? integration_token(*alive) : std::nullopt;
    };
    config.open_document = [app](const std::string& id) mutable { return queue_open_document_intent(app, id); };
    config.log = [](const std::string& line) { host_log(line); };
    return config;
  });
}

}  // namespace veskor
