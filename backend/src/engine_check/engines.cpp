/*
 * Gives each engine name a loader that checks that the built-in pattern rules compile.
 */
#include "engine_check/engines.hpp"

#include <vector>

#include "engine_check/pattern_set.hpp"

namespace veskor::backend::engine_check {
namespace {

// The compiled set is discarded, so loading succeeds exactly when every rule compiles.
void load_pattern_engine() { compile_pattern_set(builtin_pattern_rules()); }

}  // namespace

std::span<const EngineSlot> builtin_engines() {
  // Built once on the first call; the returned span refers to this static for the rest of the
  // program.
  static const std::vector<EngineSlot> engines = {
      {"ner", load_pattern_engine},
      {"ner-r", load_pattern_engine},
      {"slm", load_pattern_engine},
      {"ocr", load_pattern_engine},
  };
  return engines;
}

}  // namespace veskor::backend::engine_check
