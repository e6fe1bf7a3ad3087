/*
 * Turns a finished self-check process into a pass or a failure kind. judge_self_check first
 * requires UTF-8 output, then a normal exit with status 0, then hands the text to
 * judge_self_check_verdict, which trims it, refuses a byte-order mark and needs one JSON value
 * that verdict_passes accepts. A pass answers the summary rebuilt from kExpectedEngines, not the
 * text the child wrote.
 */
#include "packaged_self_check/self_check_verdict.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "lib/host_files.hpp"
#include "lib/sidecar/sidecar_utf8.hpp"

namespace veskor {
namespace {

using nlohmann::json;

// Exact, case-sensitive match: "OK" or "ok " fail.
bool is_ok_string(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() && it->get_ref<const std::string&>() == "ok";
}

// Each rule in turn; the first that does not hold fails the verdict.
bool verdict_passes(const json& verdict) {
  // Exactly two members, so an extra key such as "x" fails even beside a valid status and engines
  // list.
  if (!verdict.is_object() || verdict.size() != 2) return false;
  if (!is_ok_string(verdict, "status")) return false;
  const auto engines = verdict.find("engines");
  if (engines == verdict.end() || !engines->is_array() || engines->size() != kExpectedEngines.size()) return false;
  std::set<std::string> seen;
  for (const json& entry : *engines) {
    if (!entry.is_object() || entry.size() != 2) return false;
    const auto engine = entry.find("engine");
    const auto status = entry.find("status");
    if (engine == entry.end() || !engine->is_string()) return false;
    if (status == entry.end() || !status->is_string()) return false;
    const auto& name = engine->get_ref<const std::string&>();
    if (std::find(kExpectedEngines.begin(), kExpectedEngines.end(), name) == kExpectedEngines.end()) return false;
    if (status->get_ref<const std::string&>() != "ok") return false;
    // With four entries that each name an expected engine, a repeated name means another engine is
    // missing; the failed insert catches it.
    if (!seen.insert(name).second) return false;
  }
  return seen.size() == kExpectedEngines.size();
}

}  // namespace

std::string_view self_check_failure_text(SelfCheckFailure failure) {
  switch (failure) {
    case SelfCheckFailure::Spawn: return "spawn";
    case SelfCheckFailure::Wait: return "wait";
    case SelfCheckFailure::Timeout: return "timeout";
    case SelfCheckFailure::Nonzero: return "nonzero";
    case SelfCheckFailure::Output: return "output";
    case SelfCheckFailure::Malformed: return "malformed";
  }
  // Reached only for a value outside the listed enumerators.
  return "malformed";
}

std::string self_check_summary() {
  json engines = json::array();
  for (std::string_view name : kExpectedEngines) engines.push_back({{"engine", name}, {"status", "ok"}});
  const json summary = {{"engines", engines}, {"status", "ok"}};
  return summary.dump();  // objects keep their keys in ascending order
}

std::optional<SelfCheckFailure> judge_self_check_verdict(std::string_view output) {
  const std::string_view text = trim_unicode_whitespace(output);
  // The JSON reader would skip a byte-order mark; a verdict has none.
  if (text.starts_with("\xEF\xBB\xBF")) return SelfCheckFailure::Malformed;
  // A member repeated within an object keeps its last value.
  const json verdict = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // A parse error, or any text left after the one value, leaves the result discarded.
  if (verdict.is_discarded() || !verdict_passes(verdict)) return SelfCheckFailure::Malformed;
  return std::nullopt;
}

std::variant<std::string, SelfCheckFailure> judge_self_check(std::string_view output, int wait_status) {
  if (!is_valid_utf8(output)) return SelfCheckFailure::Output;
  // WIFEXITED rejects a death by signal; any nonzero exit code counts as Nonzero as well.
  if (!WIFEXITED(wait_status) || WEXITSTATUS(wait_status) != 0) return SelfCheckFailure::Nonzero;
  if (auto failure = judge_self_check_verdict(output)) return *failure;
  return self_check_summary();
}

}  // namespace veskor
