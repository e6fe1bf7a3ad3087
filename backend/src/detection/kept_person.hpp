#pragma once

#include <string>

namespace veskor::backend::detection {

// A person of another document of the project, by the surface of the name:
// certain (1) when the user confirmed it or marked it by hand, else as sure
// as the detector was of it there.
struct KeptPerson {
  std::string name;
  double confidence = 1.0;
};

}  // namespace veskor::backend::detection
