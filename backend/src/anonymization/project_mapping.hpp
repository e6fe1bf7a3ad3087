#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::anonymization {

// One placeholder of a project and the original value it stands for. Every
// entity (type, normalised surface and, for a person known by that surface
// alone, the sex of a salutation) has exactly one active entry; entries left
// behind by a label change name the active one in `superseded_by` and stay
// for restoring text that still carries them.
struct MappingRecord {
  std::string placeholder;  // "[" + label + "_" + number + "]"
  std::string label;
  std::int64_t number = 0;
  std::string pii_type;
  std::string original_text;  // the surface as first seen
  std::optional<std::string> superseded_by;
  // Replaced spans per anonymized document of the project.
  std::map<std::string, std::int64_t> occurrences_by_document;
  // "f" or "m" for a person known only by a name after a salutation of that
  // sex ("Frau Quast", "Herr Quast" are two people), else empty. The
  // salutation stays in the text, so the original text leaves it out.
  std::string person_sex;

  std::int64_t total_occurrences() const;
};

// A project's mapping, in the order its entries were made.
struct ProjectMapping {
  std::vector<MappingRecord> entries;

  MappingRecord* find(std::string_view placeholder);
  const MappingRecord* find(std::string_view placeholder) const;

  // Forgets the occurrences recorded for a document.
  void clear_document(const std::string& document_id);
};

// The stored form (before sealing) and back. from_storage_json throws
// nlohmann::json::exception on a malformed value.
nlohmann::json to_storage_json(const ProjectMapping& mapping);
ProjectMapping mapping_from_storage_json(const nlohmann::json& value);

// The entity key of an entry, and that of a surface with the sex of a
// person's salutation ("f", "m" or empty: the plain entity_key).
std::string entity_key_of(const MappingRecord& record);
std::string entity_key(std::string_view pii_type, std::string_view surface, std::string_view person_sex);

}  // namespace veskor::backend::anonymization
