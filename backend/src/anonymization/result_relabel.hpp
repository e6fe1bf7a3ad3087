#pragma once

#include <string>
#include <vector>

#include "anonymization/anonymizer.hpp"
#include "anonymization/entity_label.hpp"
#include "anonymization/project_mapping.hpp"

// A stored anonymization kept as it was made: its placeholders stand for the
// same values for the life of the project. What changes after it was made
// (a renamed label, the findings that now mark its places) is taken up
// without anonymizing again, which could group the document's mentions
// differently and bind its placeholders anew.
namespace veskor::backend::anonymization {

// Whether every placeholder of `outcome` is still an entry of `mapping`.
bool mapping_holds(const ProjectMapping& mapping, const AnonymizationOutcome& outcome);

// Whether every placeholder of `outcome` already carries the label its
// entity takes today (take_up_labels would change nothing).
bool labels_current(const std::vector<SourceDetection>& selected, const std::vector<LabelOverride>& overrides,
                    const ProjectMapping& mapping, const AnonymizationOutcome& outcome);

// Takes up today's labels: each placeholder of `outcome` whose entity now
// takes another label (an override made, changed or removed) gives way to
// the entity's entry of that label, an earlier one taken up again or a new
// one numbered after the label's highest; every other entry of the entity is
// superseded by it and the document's occurrences move with it. The text,
// replacements and clusters follow; an entry's value never changes. The
// label is decided as the anonymizer decides it, by the longest of the
// `selected` findings in the entity's first replacement that has one. True
// when anything changed.
bool take_up_labels(const std::string& document_id, const std::vector<SourceDetection>& selected,
                    const std::vector<LabelOverride>& overrides, ProjectMapping& mapping,
                    AnonymizationOutcome& outcome);

// The counts of `selected` findings (repeated places left out) behind each
// cluster of `outcome`, and the replacements none of them marks, as the
// anonymizer answers them in `repeated_places` (each with the finding of its
// placeholder it repeats, when one marks another of its places).
void recount_findings(const std::vector<SourceDetection>& selected, AnonymizationOutcome& outcome);

}  // namespace veskor::backend::anonymization
