/*
 * Converts a document's stored anonymization (selection options, fingerprint and outcome) to and
 * from storage JSON, and builds the ordered JSON objects the API answers for mapping entries,
 * clusters, statistics and options. The storage writer and reader mirror each other key for key,
 * and the reader throws on any missing key. Outcome members not written here, such as the mapping,
 * come back default-constructed from result_from_storage_json.
 */
#include "anonymization/result_record.hpp"

namespace veskor::backend::anonymization {
namespace {

// An absent optional is written as null rather than left out, so the reader's at() still finds the
// key.
template <typename T>
nlohmann::json optional_json(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Null gives nullopt; any other value must convert to T, or get throws.
template <typename T>
std::optional<T> optional_from(const nlohmann::json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<T>();
}

}  // namespace

nlohmann::json to_storage_json(const ResultRecord& record) {
  nlohmann::json replacements = nlohmann::json::array();
  for (const Replacement& r : record.outcome.replacements) {
    // Both character and byte offsets are kept; relabelling splices the anonymized text by the
    // byte offsets.
    replacements.push_back({{"start", r.start},
                            {"end", r.end},
                            {"byte_start", r.byte_start},
                            {"byte_end", r.byte_end},
                            {"original_text", r.original_text},
                            {"placeholder", r.placeholder},
                            {"pii_type", r.pii_type}});
  }
  nlohmann::json clusters = nlohmann::json::array();
  for (const EntityCluster& c : record.outcome.clusters) {
    clusters.push_back({{"id", c.id},
                        {"canonical_text", c.canonical_text},
                        {"pii_type", c.pii_type},
                        {"placeholder", c.placeholder},
                        {"member_texts", c.member_texts},
                        {"detection_count", c.detection_count}});
  }
  const AnonymizationStats& stats = record.outcome.stats;
  // The version is written but never read back.
  return {{"version", 1},
          {"options",
           {{"enabled_types", optional_json(record.options.enabled_types)},
            {"confidence_threshold", optional_json(record.options.confidence_threshold)},
            {"disabled_labels", record.options.disabled_labels}}},
          {"fingerprint", record.fingerprint},
          {"anonymized_text", record.outcome.anonymized_text},
          {"replacements", std::move(replacements)},
          {"clusters", std::move(clusters)},
          {"stats",
           {{"total_replacements", stats.total_replacements},
            {"unique_entities", stats.unique_entities},
            {"pii_types_found", stats.pii_types_found}}}};
}

ResultRecord result_from_storage_json(const nlohmann::json& value) {
  ResultRecord record;
  // enabled_types and confidence_threshold must be present even when null; disabled_labels must be
  // an array.
  const nlohmann::json& options = value.at("options");
  record.options.enabled_types =
      optional_from<std::vector<std::string>>(options.at("enabled_types"));
  record.options.confidence_threshold = optional_from<double>(options.at("confidence_threshold"));
  record.options.disabled_labels = options.at("disabled_labels").get<std::vector<std::string>>();
  record.fingerprint = value.at("fingerprint").get<std::string>();
  AnonymizationOutcome& outcome = record.outcome;
  outcome.anonymized_text = value.at("anonymized_text").get<std::string>();
  for (const nlohmann::json& r : value.at("replacements")) {
    // Brace initialisation is positional, so these values must stay in the order Replacement
    // declares its members; reordering that struct silently swaps fields here.
    outcome.replacements.push_back(
        Replacement{r.at("start").get<std::size_t>(), r.at("end").get<std::size_t>(),
                    r.at("byte_start").get<std::size_t>(), r.at("byte_end").get<std::size_t>(),
                    r.at("original_text").get<std::string>(),
                    r.at("placeholder").get<std::string>(), r.at("pii_type").get<std::string>()});
  }
  for (const nlohmann::json& c : value.at("clusters")) {
    // Positional as well: the values follow EntityCluster's member order.
    outcome.clusters.push_back(
        EntityCluster{c.at("id").get<std::string>(), c.at("canonical_text").get<std::string>(),
                      c.at("pii_type").get<std::string>(), c.at("placeholder").get<std::string>(),
                      c.at("member_texts").get<std::vector<std::string>>(),
                      c.at("detection_count").get<std::int64_t>()});
  }
  const nlohmann::json& stats = value.at("stats");
  outcome.stats.total_replacements = stats.at("total_replacements").get<std::int64_t>();
  outcome.stats.unique_entities = stats.at("unique_entities").get<std::int64_t>();
  outcome.stats.pii_types_found = stats.at("pii_types_found").get<std::vector<std::string>>();
  return record;
}

nlohmann::ordered_json to_api_json(const MappingEntryView& entry) {
  // ordered_json keeps insertion order, so the API lists placeholder, original_text, pii_type and
  // occurrences first; label and superseded_by follow only when set, omitted rather than null.
  nlohmann::ordered_json json = {{"placeholder", entry.placeholder},
                                 {"original_text", entry.original_text},
                                 {"pii_type", entry.pii_type},
                                 {"occurrences", entry.occurrences}};
  if (entry.label) json["label"] = *entry.label;
  if (entry.superseded_by) json["superseded_by"] = *entry.superseded_by;
  return json;
}

nlohmann::ordered_json to_api_json(const EntityCluster& cluster) {
  // The same keys and values as the stored cluster form.
  return {{"id", cluster.id},
          {"canonical_text", cluster.canonical_text},
          {"pii_type", cluster.pii_type},
          {"placeholder", cluster.placeholder},
          {"member_texts", cluster.member_texts},
          {"detection_count", cluster.detection_count}};
}

nlohmann::ordered_json to_api_json(const AnonymizationStats& stats) {
  return {{"total_replacements", stats.total_replacements},
          {"unique_entities", stats.unique_entities},
          {"pii_types_found", stats.pii_types_found}};
}

nlohmann::ordered_json to_api_json(const SelectionOptions& options) {
  // Unlike a mapping entry's optional fields, absent options are written as null, so all three
  // keys always appear.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["enabled_types"] = options.enabled_types ? nlohmann::ordered_json(*options.enabled_types)
                                                : nlohmann::ordered_json(nullptr);
  json["confidence_threshold"] = options.confidence_threshold
                                     ? nlohmann::ordered_json(*options.confidence_threshold)
                                     : nlohmann::ordered_json(nullptr);
  json["disabled_labels"] = options.disabled_labels;
  return json;
}

}  // namespace veskor::backend::anonymization
