/*
 * Sums a record's occurrences, builds entity keys that keep people told apart only by a
 * salutation's sex separate, looks entries up by placeholder, and converts a mapping to and from
 * its stored JSON. Stored field names follow MappingRecord one for one; person_sex is the one
 * field written only when set and read only when present.
 */
#include "anonymization/project_mapping.hpp"

#include "anonymization/surface.hpp"

namespace veskor::backend::anonymization {

// Zero when no document has recorded occurrences.
std::int64_t MappingRecord::total_occurrences() const {
  std::int64_t total = 0;
  for (const auto& [document, count] : occurrences_by_document) total += count;
  return total;
}

std::string entity_key(std::string_view pii_type, std::string_view surface, std::string_view person_sex) {
  // With "f", the two-argument key gains "\nf", so "Frau Quast" and "Herr Quast" get different
  // keys while a sex-less "Quast" keeps the plain key.
  std::string key = entity_key(pii_type, surface);
  // A normalised surface holds no line break, so the sex cannot be confused with it.
  if (!person_sex.empty()) key.append("\n").append(person_sex);
  return key;
}

std::string entity_key_of(const MappingRecord& record) {
  return entity_key(record.pii_type, record.original_text, record.person_sex);
}

// Linear scan; the first entry with that placeholder is answered, nullptr when none has it.
MappingRecord* ProjectMapping::find(std::string_view placeholder) {
  for (MappingRecord& entry : entries) {
    if (entry.placeholder == placeholder) return &entry;
  }
  return nullptr;
}

const MappingRecord* ProjectMapping::find(std::string_view placeholder) const {
  // The cast only lets the const overload share the loop; the search writes nothing.
  return const_cast<ProjectMapping*>(this)->find(placeholder);
}

void ProjectMapping::clear_document(const std::string& document_id) {
  // Entries stay even when left with no occurrences; a document never recorded is simply not
  // found.
  for (MappingRecord& entry : entries) entry.occurrences_by_document.erase(document_id);
}

nlohmann::json to_storage_json(const ProjectMapping& mapping) {
  nlohmann::json entries = nlohmann::json::array();
  for (const MappingRecord& entry : mapping.entries) {
    nlohmann::json stored = {{"placeholder", entry.placeholder},
                             {"label", entry.label},
                             {"number", entry.number},
                             {"pii_type", entry.pii_type},
                             {"original_text", entry.original_text},
                             {"superseded_by", entry.superseded_by ? nlohmann::json(*entry.superseded_by)
                                                                   : nlohmann::json(nullptr)},
                             {"occurrences", entry.occurrences_by_document}};
    // Only where there is one: mappings stored before it was kept read the same.
    if (!entry.person_sex.empty()) stored["person_sex"] = entry.person_sex;
    entries.push_back(std::move(stored));
  }
  // The version is written but not checked when reading.
  return {{"version", 1}, {"entries", std::move(entries)}};
}

ProjectMapping mapping_from_storage_json(const nlohmann::json& value) {
  ProjectMapping mapping;
  // at() throws on any missing required key, so one incomplete entry rejects the whole mapping;
  // superseded_by must be present, though it may be null.
  for (const nlohmann::json& item : value.at("entries")) {
    MappingRecord entry;
    entry.placeholder = item.at("placeholder").get<std::string>();
    entry.label = item.at("label").get<std::string>();
    entry.number = item.at("number").get<std::int64_t>();
    entry.pii_type = item.at("pii_type").get<std::string>();
    entry.original_text = item.at("original_text").get<std::string>();
    if (!item.at("superseded_by").is_null()) {
      entry.superseded_by = item.at("superseded_by").get<std::string>();
    }
    entry.occurrences_by_document =
        item.at("occurrences").get<std::map<std::string, std::int64_t>>();
    // An absent person_sex leaves the entry's sex empty.
    if (const auto sex = item.find("person_sex"); sex != item.end()) entry.person_sex = sex->get<std::string>();
    mapping.entries.push_back(std::move(entry));
  }
  return mapping;
}

}  // namespace veskor::backend::anonymization
