#include "server/http_server.hpp"

#include <chrono>
#include <exception>
#include <thread>

#include "api/anonymization.hpp"
#include "api/batches.hpp"
#include "api/crash_reports.hpp"
#include "api/data_protection.hpp"
#include "api/deanonymization.hpp"
#include "api/detect.hpp"
#include "api/documents.hpp"
#include "api/export.hpp"
#include "api/health.hpp"
#include "api/models.hpp"
#include "api/processing_log.hpp"
#include "api/profiles.hpp"
#include "api/projects.hpp"
#include "api/readiness.hpp"
#include "api/residual_risk.hpp"
#include "api/rules.hpp"
#include "api/security.hpp"
#include "api/settings.hpp"
#include "server/errors.hpp"

namespace veskor::backend {
namespace {

constexpr const char* kAnyApiPath = "/api(/.*)?";

std::optional<std::string> header_if_present(const httplib::Request& req, const char* name) {
  if (!req.has_header(name)) return std::nullopt;
  return req.get_header_value(name);
}

void answer_unknown_api_path(const httplib::Request& req, httplib::Response& res) {
  send_error(res, 404, kErrorNotFound, "Not found.", {{"method", req.method}, {"path", req.path}});
}

}  // namespace

HttpServer::HttpServer(ServerConfig config, Services& services)
    : config_(std::move(config)),
      services_(services),
      credentials_(config_.api_token, config_.launch_id),
      static_files_(config_.web_root) {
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
  const std::string host = req.get_header_value("Host");
  if (!host_policy_ || !host_policy_->allows(host)) {
    send_error(res, 421, kErrorHostNotAllowed,
               "This service answers only on its own loopback address.");
    return HR::Handled;
  }
  const auto token = header_if_present(req, kTokenHeader);
  const auto launch_id = header_if_present(req, kLaunchIdHeader);
  const bool tokenless_admitted = config_.allow_requests_without_tokens && !token && !launch_id;
  if (is_api_path(req.path) && !is_public_api_path(req.path) && !tokenless_admitted &&
      !credentials_.admits(token, launch_id)) {
    send_error(res, 401, kErrorUnauthorized, "Missing or invalid API credentials.");
    return HR::Handled;
  }
  return HR::Unhandled;
}

void HttpServer::install_routes() {
  server_.set_pre_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { return guard(req, res); });

  api::register_health_routes(server_);
  api::register_readiness_routes(server_);
  api::register_settings_routes(server_, services_.settings());
  api::register_models_routes(server_);
  api::register_security_routes(server_, services_.storage_key());
  api::register_projects_routes(server_, services_.projects(), services_.storage_key());
  api::register_documents_routes(server_, services_.documents(), services_.detections(), services_.projects(), services_.storage_key(), &services_.batches().store());
  api::register_anonymization_routes(server_, services_.projects(), services_.anonymization());
  api::register_detect_routes(server_, services_.detection_runs());
  api::register_rules_routes(server_, services_.rules());
  api::register_profiles_routes(server_, services_.profiles(), services_.rules(), services_.settings());
  api::register_residual_risk_routes(server_, services_.documents(), services_.detections());
  api::register_export_routes(server_, services_.documents(), services_.anonymization());
  api::register_crash_report_routes(server_, services_.crash_reports(), services_.settings());
  api::register_deanonymization_routes(server_, services_.projects(), services_.deanonymization());
  api::register_batch_routes(server_, services_.projects(), services_.batches());
  api::register_data_protection_routes(server_, services_);
  api::register_processing_log_routes(server_, services_.processing_log(), services_.projects());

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
        if (res.status == 404) {
          send_error(res, 404, kErrorNotFound, "Not found.");
        } else {
          send_error(res, res.status, kErrorHttp,
                     "Request failed with status " + std::to_string(res.status) + ".");
        }
        return httplib::Server::HandlerResponse::Handled;
      }));

  server_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send_error(res, 500, kErrorInternal, "Internal error.");
      });
}

}  // namespace veskor::backend
