#include "server/http_server.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "extraction/extracted_document.hpp"
#include "server/errors.hpp"

namespace veskor::backend {
namespace {

constexpr const char* kAnyApiPath = "/api(/.*)?";

std::optional<std::string> header_if_present(const httplib::Request& req, const char* name) {
  if (!req.has_header(name)) return std::nullopt;
  return req.get_header_value(name);
}

// Room for the multipart form around an uploaded document.
constexpr std::size_t kFormAllowance = 1024 * 1024;

// The answer for a body over the limit: the one an uploaded file over the
// document limit gets.
void send_too_large(httplib::Response& res) {
  send_error(res, 413, extraction::kDocumentTooLarge, "The file is larger than can be processed.");
}

// Connections that have not shown the credentials: beyond this many, each
// has a moment to send its request, not the full waits (the web page itself
// opens a handful for its files before its first API request).
constexpr std::size_t kUnprovenConnections = 32;
constexpr std::chrono::milliseconds kUnprovenGrace{200};

// Whether the request is one the web interface's files and the public API
// paths answer: they read no body, so only these methods are served there.
bool reads_no_body(const httplib::Request& req) { return req.method == "GET" || req.method == "HEAD"; }

void answer_unknown_api_path(const httplib::Request& req, httplib::Response& res) {
  send_error(res, 404, kErrorNotFound, "Not found.", {{"method", req.method}, {"path", req.path}});
}

}  // namespace

ConnectionLimits default_connection_limits() {
  ConnectionLimits limits;
  limits.max_body_bytes = extraction::ExtractionLimits{}.max_input_bytes + kFormAllowance;
  limits.unproven_cap = kUnprovenConnections;
  limits.unproven_grace = kUnprovenGrace;
  return limits;
}

HttpServer::HttpServer(ServerConfig config, ApiRoutes api)
    : config_(std::move(config)),
      api_(std::move(api)),
      credentials_(config_.api_token, config_.launch_id),
      static_files_(config_.web_root, config_.theme_choice),
      server_(config_.limits) {
  install_routes();
}

std::optional<std::string> HttpServer::bind() {
  const std::string where = config_.host + ":" + std::to_string(config_.port);
  int port = -1;
  if (config_.port == 0) {
    port = server_.bind_to_any_port(config_.host);
  } else if (server_.bind_to_port(config_.host, config_.port)) {
    port = config_.port;
  }
  if (port <= 0 || port > 65535) return "could not listen on " + where;
  port_ = static_cast<std::uint16_t>(port);
  host_policy_.emplace(config_.host, port_);
  // Best effort: with the library's backlog the service still answers, only
  // bursts of new connections wait longer.
  server_.widen_backlog();
  return std::nullopt;
}

bool HttpServer::run() {
  run_entered_ = true;
  bool ok = true;
  if (!stop_requested_) ok = server_.listen_after_bind();
  run_finished_ = true;
  return ok;
}

void HttpServer::stop() {
  stop_requested_ = true;
  // httplib ignores stop() until its accept loop has started; wait for that
  // so a stop that races with run() is never lost.
  while (run_entered_ && !run_finished_) {
    if (server_.is_running()) {
      server_.stop();
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

httplib::Server::HandlerResponse HttpServer::guard(const httplib::Request& req,
                                                   httplib::Response& res) const {
  using HR = httplib::Server::HandlerResponse;
  // Runs before any body is read; a refused request's body stays unread, so
  // its connection is closed after the answer.
  const auto refuse = [&res] {
    HeldConnectionsServer::close_after_answer();
    res.set_header("Connection", "close");
    return HR::Handled;
  };
  // A malformed head (a second Host among its faults) is refused first; the
  // Host named is read from its raw line, as the library decodes "%XX".
  if (const auto refusal = HeldConnectionsServer::head_refusal()) {
    send_error(res, refusal->status, kErrorHttp, std::string(refusal->reason));
    return refuse();
  }
  const std::string host = HeldConnectionsServer::host_field().value_or("");
  if (!host_policy_ || !host_policy_->allows(host)) {
    send_error(res, 421, kErrorHostNotAllowed,
               "This service answers only on its own loopback address.");
    return refuse();
  }
  const auto token = header_if_present(req, kTokenHeader);
  const auto launch_id = header_if_present(req, kLaunchIdHeader);
  // A connection that showed the credentials once no longer counts against
  // the cap on connections without them.
  const bool credentialed = credentials_.admits(token, launch_id);
  if (credentialed) HeldConnectionsServer::mark_proven();
  const bool tokenless_admitted = config_.allow_requests_without_tokens && !token && !launch_id;
  const bool api = is_api_path(req.path);
  if (api && !is_public_api_path(req.path) && !tokenless_admitted && !credentialed) {
    send_error(res, 401, kErrorUnauthorized, "Missing or invalid API credentials.");
    return refuse();
  }
  const BodyFraming body = HeldConnectionsServer::body_framing();
  if (!body.has_body()) return HR::Unhandled;
  // Outside the API (but for the API's own body paths there) and on its
  // public paths no route takes a body: it is refused unread (a GET or HEAD
  // is answered and its body dropped unread, the connection closed after
  // the answer).
  const auto& outside = api_.body_paths_outside_api;
  const bool body_route_outside = std::find(outside.begin(), outside.end(), req.path) != outside.end();
  if ((!api && !body_route_outside) || is_public_api_path(req.path)) {
    if (reads_no_body(req)) {
      res.set_header("Connection", "close");
      return HR::Unhandled;
    }
    if (api) {
      answer_unknown_api_path(req, res);
    } else {
      send_error(res, 404, kErrorNotFound, "Not found.");
    }
    return refuse();
  }
  if (body.kind == BodyFraming::Kind::Length && body.length > config_.limits.max_body_bytes) {
    send_too_large(res);
    return refuse();
  }
  return HR::Unhandled;
}

void HttpServer::install_routes() {
  server_.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return guard(req, res); });

  if (api_.install) api_.install(server_);

  // Anything else under /api is unknown; it must never fall through to the web interface.
  server_.Get(kAnyApiPath, answer_unknown_api_path);
  server_.Post(kAnyApiPath, answer_unknown_api_path);
  server_.Put(kAnyApiPath, answer_unknown_api_path);
  server_.Patch(kAnyApiPath, answer_unknown_api_path);
  server_.Delete(kAnyApiPath, answer_unknown_api_path);
  server_.Options(kAnyApiPath, answer_unknown_api_path);

  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    static_files_.serve(req, res);
  });

  // Answers httplib produces itself (no route, unparsable request) get the
  // same JSON error record; answers that already carry a body are left alone.
  server_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (HeldConnectionsServer::body_over_cap()) {
          // The body grew past the limit (sent in chunks, no length declared).
          send_too_large(res);
          HeldConnectionsServer::close_after_answer();
          res.set_header("Connection", "close");
        } else if (HeldConnectionsServer::chunks_broken()) {
          send_error(res, 400, kErrorHttp, "The request body's chunks are not framed as HTTP/1.1 requires.");
          res.set_header("Connection", "close");
        } else if (res.status == 404) {
          send_error(res, 404, kErrorNotFound, "Not found.");
        } else {
          send_error(res, res.status, kErrorHttp,
                     "Request failed with status " + std::to_string(res.status) + ".");
        }
        return httplib::Server::HandlerResponse::Handled;
      }));

  server_.set_exception_handler(
      [this](const httplib::Request&, httplib::Response& res, std::exception_ptr thrown) {
        if (api_.answer_exception && api_.answer_exception(thrown, res)) return;
        send_error(res, 500, kErrorInternal, "Internal error.");
      });
}

}  // namespace veskor::backend
