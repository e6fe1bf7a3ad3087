#pragma once

// Gives a list's memory back at once, where the detector is done with a
// stage's intermediate list. (`list = {}` would assign an empty initializer
// list and keep the capacity.)

#include <vector>

namespace veskor::backend::detection {

template <typename T>
void free_list(std::vector<T>& list) {
  std::vector<T>().swap(list);
}

}  // namespace veskor::backend::detection
