#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/auth.hpp"
#include "held_connections/held_connections.hpp"
#include "server/host_header.hpp"
#include "server/static_files.hpp"

namespace veskor::backend {

// The connection limits the service runs with: a request body may be as
// large as the largest document plus the form around it.
ConnectionLimits default_connection_limits();

struct ServerConfig {
  std::string host = "127.0.0.1";  // must be a loopback literal
  std::uint16_t port = 0;          // 0: the kernel picks a free port
  std::string api_token;           // expected in X-Veskor-Token
  std::string launch_id;           // expected in X-Veskor-Launch-Id
  std::filesystem::path web_root;  // the built web interface
  // Development only (browser-mode work): admit /api requests that carry
  // neither token header. Requests that carry one are still checked.
  bool allow_requests_without_tokens = false;
  // The saved theme choice, written into the page so its first paint shows it.
  ThemeChoiceReader theme_choice;
  ConnectionLimits limits = default_connection_limits();
};

// What the API hands the server: `install` registers every route under /api;
// `answer_exception` answers an exception a handler let through when it is
// one the API has an answer for (false for any other, which answers 500).
struct ApiRoutes {
  std::function<void(httplib::Server&)> install;
  std::function<bool(const std::exception_ptr&, httplib::Response&)> answer_exception;
  // Paths outside /api that `install` gives a route taking a body (checking
  // credentials of their own before reading it); every other path outside
  // /api reads no body.
  std::vector<std::string> body_paths_outside_api;
};

// The backend's HTTP service: the API under /api and the web interface at /.
//
// Every request's head must pass read_request_head (else 400, 415 or 501
// with HTTP_ERROR; a chunked body whose framing breaks gets 400 as well), and
// its one Host header must name this origin as its raw line writes it (else
// 421). Every /api
// request except /api/health must carry both token headers (unless the
// development switch admits requests without any). Paths under /api that no
// module answers get a JSON 404; every other GET is served from the web root.
// Outside the API (but for the API's own body paths there) and on
// /api/health no route takes a body: a request with one is answered 404 there unread (GET and HEAD are answered, the body
// dropped). A request that declares a body larger than the limit is refused
// before its body is read (DOCUMENT_TOO_LARGE, 413), as is one whose body
// grows past it; slow or idle connections are cut off, and beyond 32
// connections that have not shown the credentials each has only a moment
// to send its request (see ConnectionLimits).
class HttpServer {
 public:
  HttpServer(ServerConfig config, ApiRoutes api);
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Opens the listening socket. On failure returns a message for people.
  std::optional<std::string> bind();

  // The bound port; valid after a successful bind().
  std::uint16_t port() const { return port_; }

  // Serves until stop(). Returns false when the listener failed.
  bool run();

  // Ends run(). Safe from any thread, before, during or after run().
  void stop();

 private:
  void install_routes();
  httplib::Server::HandlerResponse guard(const httplib::Request& req, httplib::Response& res) const;

  ServerConfig config_;
  ApiRoutes api_;
  ApiCredentials credentials_;
  StaticFiles static_files_;
  std::uint16_t port_ = 0;
  std::optional<HostHeaderPolicy> host_policy_;
  HeldConnectionsServer server_;
  std::atomic<bool> stop_requested_{false};
  std::atomic<bool> run_entered_{false};
  std::atomic<bool> run_finished_{false};
};

}  // namespace veskor::backend
