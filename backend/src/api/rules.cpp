/*
 * HTTP handlers for the rule list over a RuleStore: list, create, switch on or off, delete, and
 * CSV export and import. Creating a rule first checks the body's shape without a lock. Then, under
 * add_mutex, it checks the rule against the stored rules (duplicates, kind conflicts, the limit)
 * and adds it. Import runs under the same mutex, so an add and an import, or two adds, never both
 * pass a check against the same stored list. Refusal reasons are mapped to 409 or 422.
 */
#include "api/rules.hpp"

#include <mutex>

#include "api/request_body.hpp"
#include "rules/new_rule.hpp"
#include "rules/rules_csv.hpp"
#include "server/errors.hpp"

namespace veskor::backend::api {
namespace {

// The single capture is the rule id, read as matches[1] by PATCH and DELETE.
constexpr const char* kRulePath = R"(/api/rules/([^/]+))";

void send_not_found(httplib::Response& res, const std::string& id) {
  send_error(res, 404, kErrorRuleNotFound, "The rule does not exist.", {{"rule_id", id}});
}

// Checking against the stored rules and adding must not interleave.
std::mutex& add_mutex() {
  // A function-local static, built once on first use and shared by create_rule and import_rules.
  static std::mutex mutex;
  return mutex;
}

// Why a rule was refused: its reason code and, for a faulty pattern, what is wrong with it.
nlohmann::ordered_json reason_context(const rules::NewRuleError& error) {
  nlohmann::ordered_json context = {{"reason_key", error.reason_key}};
  // pattern_problem appears only for a faulty pattern; other refusals carry just reason_key.
  if (!error.pattern_problem.empty()) context["pattern_problem"] = error.pattern_problem;
  return context;
}

void create_rule(rules::RuleStore& rules, const httplib::Request& req, httplib::Response& res) {
  auto body = json_object_body(req, res);
  if (!body) return;
  // This step checks only the body's own fields, so it runs outside the lock.
  rules::NewRuleCheck check = rules::rule_from_json(*body);
  if (check.error) return send_error(res, 422, kErrorInvalidRule, check.error->message, reason_context(*check.error));
  std::lock_guard lock(add_mutex());
  // Re-checks the parsed rule against the current list; the rule is moved in and comes back in the
  // new check.
  check = rules::check_new_rule(std::move(*check.rule), rules.list());
  if (check.error) {
    const std::string& reason = check.error->reason_key;
    // Duplicates and term conflicts are 409 RULE_CONFLICT with only the reason key; rule_limit is
    // 409 with the limit; every other reason stays 422.
    if (reason == "duplicate" || reason == "kind_conflict") {
      return send_error(res, 409, kErrorRuleConflict, check.error->message, {{"reason_key", reason}});
    }
    if (reason == "rule_limit") return send_error(res, 409, kErrorRuleLimitExceeded, check.error->message, {{"limit", rules::kMaxRules}});
    return send_error(res, 422, kErrorInvalidRule, check.error->message, reason_context(*check.error));
  }
  // The add happens while the lock is still held, so the stored list cannot change between check
  // and add.
  send_json(res, 201, to_json(rules.add(std::move(*check.rule))));
}

void export_rules(rules::RuleStore& rules, const httplib::Request& req, httplib::Response& res) {
  // Missing lang means "en"; anything but "de" or "en" (for example "fr") is refused with 400 and
  // echoed back.
  const std::string lang = req.has_param("lang") ? req.get_param_value("lang") : "en";
  if (lang != "de" && lang != "en") {
    return send_error(res, 400, kErrorInvalidRequestBody, "`lang` must be de or en.", {{"lang", lang}});
  }
  res.status = 200;
  res.set_header("Content-Disposition", "attachment; filename=\"veskor_rules.csv\"");
  res.set_content(rules::export_rules_csv(rules.list(), lang), "text/csv; charset=utf-8");
}

void import_rules(rules::RuleStore& rules, const httplib::Request& req, httplib::Response& res) {
  // Needs a multipart form with a part named "file".
  if (!req.is_multipart_form_data() || !req.has_file("file")) {
    return send_error(res, 400, kErrorInvalidRequestBody,
                      "The request must be multipart form data with the file in `file`.");
  }
  const httplib::MultipartFormData file = req.get_file_value("file");
  // A file of exactly kMaxImportBytes passes; the size is checked before taking the lock.
  if (file.content.size() > rules::kMaxImportBytes) {
    return send_error(res, 413, kErrorRuleImportTooLarge, "The CSV exceeds the 1 MB import limit.",
                      {{"limit_bytes", rules::kMaxImportBytes}});
  }
  std::lock_guard lock(add_mutex());
  // Held for the whole import, so rows are checked and added against a list no create can change
  // meanwhile.
  const rules::ImportResult result = rules::import_rules_csv(file.content, rules);
  nlohmann::ordered_json errors = nlohmann::ordered_json::array();
  for (const rules::ImportError& e : result.errors) {
    // One entry per refused row, with its row number and reason.
    nlohmann::ordered_json entry = {{"row", e.row}, {"reason_key", e.reason_key}};
    if (!e.pattern_problem.empty()) entry["pattern_problem"] = e.pattern_problem;
    errors.push_back(std::move(entry));
  }
  send_json(res, 200, {{"imported", result.imported}, {"skipped", result.skipped}, {"errors", std::move(errors)}});
}

}  // namespace

void register_rules_routes(httplib::Server& server, rules::RuleStore& rules) {
  server.Get("/api/rules", [&rules](const httplib::Request&, httplib::Response& res) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const rules::Rule& rule : rules.list()) list.push_back(to_json(rule));
    send_json(res, 200, {{"rules", std::move(list)}});
  });

  server.Post("/api/rules", [&rules](const httplib::Request& req, httplib::Response& res) { create_rule(rules, req, res); });
  server.Get("/api/rules/export", [&rules](const httplib::Request& req, httplib::Response& res) { export_rules(rules, req, res); });
  server.Post("/api/rules/import", [&rules](const httplib::Request& req, httplib::Response& res) { import_rules(rules, req, res); });

  server.Patch(kRulePath, [&rules](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    auto body = json_object_body(req, res);
    if (!body) return;
    const auto enabled = body->find("enabled");
    // Only a JSON boolean is accepted; "true" as a string or 1 is refused with 400.
    if (enabled == body->end() || !enabled->is_boolean()) {
      return send_error(res, 400, kErrorInvalidRequestBody, "`enabled` must be true or false.");
    }
    // An unknown id yields nothing and answers 404.
    auto rule = rules.set_enabled(id, enabled->get<bool>());
    if (!rule) return send_not_found(res, id);
    send_json(res, 200, to_json(*rule));
  });

  server.Delete(kRulePath, [&rules](const httplib::Request& req, httplib::Response& res) {
    const std::string id = req.matches[1];
    // remove returning false means the id was unknown.
    if (!rules.remove(id)) return send_not_found(res, id);
    send_json(res, 200, {{"id", id}, {"deleted", true}});
  });
}

}  // namespace veskor::backend::api
