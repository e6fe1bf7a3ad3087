/*
 * Runs each engine's loader, turns its outcome into a JSON entry, and folds all outcomes into one
 * pass or fail verdict.
 */
#include "engine_check/self_check.hpp"

#include <exception>

namespace veskor::backend::engine_check {

SelfCheckResult run_self_check(std::span<const EngineSlot> engines) {
  SelfCheckResult result;
  // An empty engine list fails, giving an error verdict with no entries.
  result.passed = !engines.empty();
  nlohmann::ordered_json entries = nlohmann::ordered_json::array();
  for (const EngineSlot& slot : engines) {
    nlohmann::ordered_json entry = {{"engine", slot.name}, {"status", "ok"}};
    // A failing loader is recorded and the loop goes on, so every engine gets an entry, including
    // one that throws something other than std::exception.
    try {
      slot.load();
    } catch (const std::exception& e) {
      entry["status"] = "error";
      entry["error"] = e.what();
      result.passed = false;
    } catch (...) {
      entry["status"] = "error";
      entry["error"] = "unknown failure";
      result.passed = false;
    }
    entries.push_back(std::move(entry));
  }
  result.verdict = {{"status", result.passed ? "ok" : "error"}, {"engines", std::move(entries)}};
  return result;
}

}  // namespace veskor::backend::engine_check
