#pragma once

#include <functional>
#include <span>
#include <string>

namespace veskor::backend::engine_check {

// A detection engine as the host knows it: a name and the step that loads it.
// The loader throws when the engine cannot be used.
struct EngineSlot {
  std::string name;
  std::function<void()> load;
};

// The engines this service provides, in the order the host lists them:
// "ner", "ner-r", "slm", "ocr". In this service every name is served by the
// pattern engine, so loading any of them compiles the built-in pattern set.
std::span<const EngineSlot> builtin_engines();

}  // namespace veskor::backend::engine_check
