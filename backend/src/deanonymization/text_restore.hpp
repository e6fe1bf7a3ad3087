#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "anonymization/project_mapping.hpp"

namespace veskor::backend::deanonymization {

// A project's placeholders and the original values they stand for. Entries
// that a label rename superseded stay, so older text still restores.
class RestoreTable {
 public:
  RestoreTable() = default;
  explicit RestoreTable(const anonymization::ProjectMapping& mapping);

  // The original value of a placeholder ("[PERSON_1]"), or nullptr.
  const std::string* find(std::string_view placeholder) const;
  std::size_t size() const { return originals_.size(); }
  void add(std::string placeholder, std::string original);

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> originals_;
};

// One placeholder of the input that was replaced: its bytes in the input
// and the original value put in its place.
struct RestoredSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  const std::string* original = nullptr;  // points into the RestoreTable
};

struct TextRestore {
  std::string restored_text;
  std::int64_t replacements_made = 0;
  // Placeholders of the input the table does not hold, each once, in the
  // order they first appear.
  std::vector<std::string> unmatched_placeholders;
  std::vector<RestoredSpan> spans;  // in input order
};

struct RestoreOptions {
  // Also restore a known placeholder whose brackets went missing
  // ("PERSON_1" standing as a word of its own). An unknown bare form is
  // ordinary text, never reported as unmatched.
  bool allow_bracketless = false;
};

// Replaces every placeholder of the text the table holds by its original
// value, in one pass.
TextRestore restore_text(std::string_view text, const RestoreTable& table, const RestoreOptions& options = {});

}  // namespace veskor::backend::deanonymization
