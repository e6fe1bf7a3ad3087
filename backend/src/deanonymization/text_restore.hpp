#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "anonymization/project_mapping.hpp"
#include "deanonymization/written_placeholder.hpp"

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

  // What a placeholder as written names: one entry (its original), several
  // entries (ambiguous) or none.
  struct Named {
    const std::string* original = nullptr;
    bool ambiguous = false;
  };
  Named named_by(const WrittenPlaceholder& written, std::string_view as_written) const;

  // Whether some entry's placeholder carries this label ("PERSON").
  bool has_label(std::string_view label) const { return labels_.contains(label); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <typename Value>
  using Map = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

  // The original of a placeholder in the anonymizer's own form ("[PERSON_12]")
  // by its label and number: read without hashing the placeholder. Entries
  // of other forms, or numbered far beyond the table's size, are only in
  // originals_.
  const std::string* find_numbered(std::string_view placeholder) const;
  void index_numbered(std::string_view placeholder, const std::string* original);
  struct Numbered {
    std::string label;
    std::vector<const std::string*> by_number;
  };

  Map<std::string> originals_;
  std::vector<Numbered> numbered_;
  std::size_t numbered_slots_ = 0;  // of all labels together
  // A written placeholder's key to the placeholder it names; an empty
  // placeholder when entries with different values share the key.
  Map<std::string> placeholders_by_key_;
  std::unordered_set<std::string, Hash, std::equal_to<>> labels_;
};

// One placeholder of the input that was replaced: its bytes in the input
// and the original value put in its place.
struct RestoredSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  const std::string* original = nullptr;  // points into the RestoreTable
};

// Where one placeholder the restore recognised sits in the input: its bytes.
struct PlaceholderSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct TextRestore {
  std::string restored_text;
  std::int64_t replacements_made = 0;
  // Placeholders of the input that name no entry of the table or more than
  // one, as written, each once, in the order they first appear.
  std::vector<std::string> unmatched_placeholders;
  std::vector<RestoredSpan> spans;  // in input order
  // Every placeholder recognised, restored or reported as unmatched, each
  // occurrence, in input order.
  std::vector<PlaceholderSpan> placeholder_spans;
};

// Replaces every written placeholder of the text (for_each_written_placeholder:
// bracketed, rewritten or bare) that names exactly one entry of the table by
// its original value, in one pass. One that names none is reported when it
// is placeholder-shaped: ambiguous, carrying a label the table's
// placeholders use ("[person 9]", "PERSON_9"), or bracketed with an
// underscore before its number ("[ORG_7]", "[kunde_3]"); other bracketed
// text ("[Anlage 2]") and other bare words ("HTTP_2") are ordinary text.
TextRestore restore_text(std::string_view text, const RestoreTable& table);

}  // namespace veskor::backend::deanonymization
