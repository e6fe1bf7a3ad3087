#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "anonymization/anonymizer.hpp"

namespace veskor::backend::anonymization {

// A document's anonymization as stored (sealed): how the detections were
// chosen, the fingerprint of what was replaced, and the outcome. The mapping
// entries are not kept here; they are read from the project's mapping.
struct ResultRecord {
  SelectionOptions options;
  std::string fingerprint;
  AnonymizationOutcome outcome;
};

nlohmann::json to_storage_json(const ResultRecord& record);
// Throws nlohmann::json::exception on a malformed value.
ResultRecord result_from_storage_json(const nlohmann::json& value);

// The JSON the API answers.
nlohmann::ordered_json to_api_json(const MappingEntryView& entry);
nlohmann::ordered_json to_api_json(const EntityCluster& cluster);
nlohmann::ordered_json to_api_json(const AnonymizationStats& stats);
// {"enabled_types": [..] | null, "confidence_threshold": number | null,
//  "disabled_labels": [..]}
nlohmann::ordered_json to_api_json(const SelectionOptions& options);

}  // namespace veskor::backend::anonymization
