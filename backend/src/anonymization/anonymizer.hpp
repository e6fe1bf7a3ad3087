#pragma once

#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "anonymization/document_source.hpp"
#include "anonymization/entity_label.hpp"
#include "anonymization/project_mapping.hpp"
#include "anonymization/stored_result.hpp"

namespace veskor::backend::anonymization {

// Which detections an anonymization replaces: those the review shows as
// visible. Not rejected; an OTHER detection with a custom label only when the
// label is not disabled (its type is not consulted), any other only when its
// type is enabled; and then confirmed, or with a confidence of at least the
// threshold.
struct SelectionOptions {
  std::optional<std::vector<std::string>> enabled_types;  // nothing: every type
  std::optional<double> confidence_threshold;             // nothing: no lower bound
  std::vector<std::string> disabled_labels;
};

bool is_selected(const SourceDetection& detection, const SelectionOptions& options);
std::vector<SourceDetection> select_detections(const std::vector<SourceDetection>& detections,
                                               const SelectionOptions& options);

// A mapping entry as the result shows it.
struct MappingEntryView {
  std::string placeholder;
  std::string original_text;
  std::string pii_type;
  std::int64_t occurrences = 0;
  std::optional<std::string> label;  // only when it is not the type's own label
  std::optional<std::string> superseded_by;
};

// The surfaces of one document behind one placeholder.
struct EntityCluster {
  std::string id;
  std::string canonical_text;
  std::string pii_type;
  std::string placeholder;
  std::vector<std::string> member_texts;
  std::int64_t detection_count = 0;
};

struct AnonymizationStats {
  std::int64_t total_replacements = 0;
  std::int64_t unique_entities = 0;
  std::vector<std::string> pii_types_found;  // in order of first occurrence
};

struct AnonymizationOutcome {
  std::string anonymized_text;
  std::vector<Replacement> replacements;
  std::vector<MappingEntryView> mapping;
  std::vector<EntityCluster> clusters;
  AnonymizationStats stats;
  // The replaced places no detection marked (other places of an applied
  // finding's value), each with the type, label, status, confidence and
  // source of the finding it repeats; empty ids. Not stored with the result.
  std::vector<SourceDetection> repeated_places;
};

// What an anonymization of `text` with these (already selected) detections
// replaces: the detections with the other places of their values (see
// anonymize_text), merged into spans. Made once, it serves both
// selection_fingerprint and anonymize_text for the same text, which must
// outlive it.
class ReplacementPlan {
 public:
  ReplacementPlan(std::string_view text, const std::vector<SourceDetection>& selected,
                  const std::vector<SourceDetection>& declined = {});
  ~ReplacementPlan();
  ReplacementPlan(const ReplacementPlan&) = delete;
  ReplacementPlan& operator=(const ReplacementPlan&) = delete;

  struct Span;
  struct Parts;
  const Parts& parts() const { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

// Replaces the given detections of `text` (UTF-8) by placeholders of the
// project's `mapping`, which grows by the entities it did not hold yet and
// records this document's occurrences:
// - Every other whole-word place of an applied finding's value is replaced
//   too, unless a `declined` detection (one the user rejected) lies there;
//   a person's name only where it names the person (the same case, not
//   inside a compound, a cue around a name that is also a word: see
//   surfaces/person_places.hpp); one the user marked by hand wherever it
//   stands as a word.
// - Detections that overlap (share at least one code unit) become one
//   replacement over their union; its type and custom label are those of the
//   longest detection (then confirmed before pending, higher confidence,
//   earlier start, smaller id). Offsets are clamped to the text, and an offset
//   inside a surrogate pair widens the span to the whole character.
// - An entity is a type with a normalised surface; a person's mention is
//   the entity of the whole name it stands for, and one known by its surface
//   alone the person of its salutation's sex (see person_entity.hpp). Its
//   label is the override's, else (OTHER) its custom label in label form,
//   else the type's label. It keeps its placeholder across the project as long as its label
//   stays; a new label gives it a new placeholder, and the old one becomes
//   superseded by it (going back to an earlier label takes up its earlier
//   placeholder again).
// - New placeholders are numbered per label, after the highest number the
//   project already used for the label, in order of first occurrence.
AnonymizationOutcome anonymize_text(const std::string& document_id, std::string_view text,
                                    const std::vector<SourceDetection>& detections,
                                    const std::vector<LabelOverride>& overrides,
                                    ProjectMapping& mapping,
                                    const std::vector<SourceDetection>& declined = {});
// The same with the places already planned for this text.
AnonymizationOutcome anonymize_text(const std::string& document_id, std::string_view text,
                                    const ReplacementPlan& plan, const std::vector<LabelOverride>& overrides,
                                    ProjectMapping& mapping);

// The mapping entries behind `replacements`: the active ones in order of first
// occurrence, with their occurrences in these replacements, then the entries
// they superseded, in the mapping's order.
std::vector<MappingEntryView> mapping_view(const ProjectMapping& mapping,
                                           const std::vector<Replacement>& replacements);

// A fingerprint of what an anonymization of `text` with these (already
// selected) detections replaces, the other places of their values included:
// equal fingerprints give equal results for the same mapping and overrides.
std::string selection_fingerprint(std::string_view text,
                                  const std::vector<SourceDetection>& selected,
                                  const std::vector<SourceDetection>& declined = {});
// The same of places already planned for this text.
std::string selection_fingerprint(std::string_view text, const ReplacementPlan& plan);

}  // namespace veskor::backend::anonymization
