#pragma once

#include <nlohmann/json.hpp>
#include <span>

#include "engine_check/engines.hpp"

namespace veskor::backend::engine_check {

struct SelfCheckResult {
  bool passed = false;
  // {"status":"ok","engines":[{"engine":"ner","status":"ok"}, ...]} on a pass;
  // on a failure "status" is "error" and each failed engine also has "error".
  nlohmann::ordered_json verdict;
};

// Loads every engine and reports each one's outcome.
SelfCheckResult run_self_check(std::span<const EngineSlot> engines);

}  // namespace veskor::backend::engine_check
