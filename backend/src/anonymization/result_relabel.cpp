#include "anonymization/result_relabel.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "anonymization/placeholder_label.hpp"

namespace veskor::backend::anonymization {
namespace {

// The selected findings that lie in each replacement, by the replacement's index.
std::vector<std::vector<const SourceDetection*>> findings_by_replacement(
    const std::vector<Replacement>& replacements, const std::vector<SourceDetection>& selected) {
  std::vector<std::vector<const SourceDetection*>> in(replacements.size());
  for (const SourceDetection& finding : selected) {
    // Replacements never overlap and come sorted: the first one ending after
    // the finding's start is the only one it can reach into.
    const auto at = std::upper_bound(replacements.begin(), replacements.end(), finding.start,
                                     [](std::size_t start, const Replacement& r) { return start < r.end; });
    if (at != replacements.end() && at->start < finding.end) {
      in[static_cast<std::size_t>(at - replacements.begin())].push_back(&finding);
    }
  }
  return in;
}

// The finding whose type and label a replacement takes: the longest of its
// type, else the longest; none when no finding lies there.
const SourceDetection* leading_finding(const Replacement& replacement,
                                       const std::vector<const SourceDetection*>& findings) {
  const SourceDetection* lead = nullptr;
  auto rank = [&replacement](const SourceDetection* finding) {
    const bool confirmed = finding->status == "confirmed";
    return std::make_tuple(finding->pii_type == replacement.pii_type, finding->end - finding->start, confirmed,
                           finding->confidence);
  };
  for (const SourceDetection* finding : findings) {
    if (!lead || rank(finding) > rank(lead)) lead = finding;
  }
  return lead;
}

// The label the entry should carry now; its own when nothing decides another.
std::string wanted_label(const MappingRecord& entry, const SourceDetection* lead,
                         const std::vector<LabelOverride>& overrides) {
  if (lead) return entity_label(lead->pii_type, lead->custom_label, entry.original_text, overrides);
  if (const LabelOverride* found = find_override(overrides, entry.pii_type, entry.original_text)) return found->label;
  // Without a finding, an OTHER entry's custom label cannot be told from an override's.
  return entry.pii_type == "OTHER" ? entry.label : entity_label(entry.pii_type, std::nullopt, entry.original_text, {});
}

// Makes the entity of `mapping.entries[from]` carry `label`: its entry of that
// label (the active one first) or a new one becomes the active entry, the
// others are superseded by it, and the document's occurrences move to it.
// Answers the placeholder now standing for the entity.
std::string relabel_entity(ProjectMapping& mapping, std::size_t from, const std::string& label,
                           const std::string& document_id) {
  const std::string key = entity_key_of(mapping.entries[from]);
  std::vector<std::size_t> members;
  std::optional<std::size_t> chosen;
  std::int64_t highest = 0;
  for (std::size_t i = 0; i < mapping.entries.size(); ++i) {
    const MappingRecord& entry = mapping.entries[i];
    if (entry.label == label) highest = std::max(highest, entry.number);
    if (entity_key_of(entry) != key) continue;
    members.push_back(i);
    if (entry.label == label && (!chosen || !entry.superseded_by)) chosen = i;
  }
  if (!chosen) {
    const MappingRecord& source = mapping.entries[from];
    MappingRecord made;
    made.label = label;
    made.number = highest + 1;
    made.placeholder = placeholder_for(label, made.number);
    made.pii_type = source.pii_type;
    made.original_text = source.original_text;
    made.person_sex = source.person_sex;
    mapping.entries.push_back(std::move(made));
    chosen = mapping.entries.size() - 1;
    members.push_back(*chosen);
  }
  const std::string placeholder = mapping.entries[*chosen].placeholder;
  for (std::size_t i : members) {
    MappingRecord& entry = mapping.entries[i];
    if (i == *chosen) {
      entry.superseded_by.reset();
    } else {
      entry.superseded_by = placeholder;
    }
  }
  MappingRecord& old_entry = mapping.entries[from];
  if (const auto count = old_entry.occurrences_by_document.find(document_id);
      count != old_entry.occurrences_by_document.end()) {
    const std::int64_t moved = count->second;
    old_entry.occurrences_by_document.erase(count);
    mapping.entries[*chosen].occurrences_by_document[document_id] += moved;
  }
  return placeholder;
}

// The anonymized text with each replacement's placeholder swapped for its new one.
std::string with_placeholders(const std::string& anonymized, const std::vector<Replacement>& replacements,
                              const std::map<std::string, std::string>& renamed) {
  std::string out;
  out.reserve(anonymized.size());
  std::size_t read = 0;         // in the anonymized text
  std::size_t source_end = 0;   // end of the last replacement, in the document text
  for (const Replacement& r : replacements) {
    const std::size_t between = r.byte_start - source_end;
    out.append(anonymized, read, between);
    read += between;
    const auto found = renamed.find(r.placeholder);
    out += found == renamed.end() ? r.placeholder : found->second;
    read += r.placeholder.size();
    source_end = r.byte_end;
  }
  out.append(anonymized, std::min(read, anonymized.size()));
  return out;
}

// The placeholders of `outcome` whose entity now takes another label, in the
// order they first stand in the text, each with that label.
std::vector<std::pair<std::string, std::string>> labels_to_change(const std::vector<SourceDetection>& selected,
                                                                  const std::vector<LabelOverride>& overrides,
                                                                  const ProjectMapping& mapping,
                                                                  const AnonymizationOutcome& outcome) {
  const auto findings = findings_by_replacement(outcome.replacements, selected);
  // Each placeholder's leading finding: that of its first replacement with one.
  std::vector<std::string> order;
  std::map<std::string, const SourceDetection*> lead_of;
  for (std::size_t i = 0; i < outcome.replacements.size(); ++i) {
    const Replacement& r = outcome.replacements[i];
    auto [at, fresh] = lead_of.emplace(r.placeholder, nullptr);
    if (fresh) order.push_back(r.placeholder);
    if (!at->second) at->second = leading_finding(r, findings[i]);
  }
  std::vector<std::pair<std::string, std::string>> changes;
  for (const std::string& placeholder : order) {
    const MappingRecord* entry = mapping.find(placeholder);
    if (!entry) continue;
    std::string label = wanted_label(*entry, lead_of[placeholder], overrides);
    if (label != entry->label) changes.emplace_back(placeholder, std::move(label));
  }
  return changes;
}

}  // namespace

bool mapping_holds(const ProjectMapping& mapping, const AnonymizationOutcome& outcome) {
  std::map<std::string_view, bool> held;
  for (const MappingRecord& entry : mapping.entries) held.emplace(entry.placeholder, true);
  return std::all_of(outcome.replacements.begin(), outcome.replacements.end(),
                     [&held](const Replacement& r) { return held.contains(r.placeholder); });
}

bool labels_current(const std::vector<SourceDetection>& selected, const std::vector<LabelOverride>& overrides,
                    const ProjectMapping& mapping, const AnonymizationOutcome& outcome) {
  return labels_to_change(selected, overrides, mapping, outcome).empty();
}

bool take_up_labels(const std::string& document_id, const std::vector<SourceDetection>& selected,
                    const std::vector<LabelOverride>& overrides, ProjectMapping& mapping,
                    AnonymizationOutcome& outcome) {
  // Relabelling an entity adds or supersedes entries but never changes the
  // label, value or type of one, so what is to change is known beforehand.
  std::map<std::string, std::string> renamed;
  for (const auto& [placeholder, label] : labels_to_change(selected, overrides, mapping, outcome)) {
    const MappingRecord* entry = mapping.find(placeholder);
    const auto from = static_cast<std::size_t>(entry - mapping.entries.data());
    renamed.emplace(placeholder, relabel_entity(mapping, from, label, document_id));
  }
  if (renamed.empty()) return false;

  outcome.anonymized_text = with_placeholders(outcome.anonymized_text, outcome.replacements, renamed);
  for (Replacement& r : outcome.replacements) {
    if (const auto found = renamed.find(r.placeholder); found != renamed.end()) r.placeholder = found->second;
  }
  for (EntityCluster& cluster : outcome.clusters) {
    if (const auto found = renamed.find(cluster.placeholder); found != renamed.end()) {
      cluster.placeholder = found->second;
      cluster.id = found->second;
    }
  }
  outcome.mapping = mapping_view(mapping, outcome.replacements);
  return true;
}

void recount_findings(const std::vector<SourceDetection>& selected, AnonymizationOutcome& outcome) {
  const auto findings = findings_by_replacement(outcome.replacements, selected);
  std::map<std::string, std::int64_t> count_of;
  std::map<std::string, const SourceDetection*> marked;  // a finding of each placeholder
  for (std::size_t i = 0; i < outcome.replacements.size(); ++i) {
    const Replacement& r = outcome.replacements[i];
    std::int64_t& count = count_of[r.placeholder];
    for (const SourceDetection* finding : findings[i]) count += finding->repeated ? 0 : 1;
    if (const SourceDetection* lead = leading_finding(r, findings[i])) marked.emplace(r.placeholder, lead);
  }
  for (EntityCluster& cluster : outcome.clusters) cluster.detection_count = count_of[cluster.placeholder];
  outcome.repeated_places.clear();
  for (std::size_t i = 0; i < outcome.replacements.size(); ++i) {
    const Replacement& r = outcome.replacements[i];
    const bool unmarked = std::none_of(findings[i].begin(), findings[i].end(),
                                       [](const SourceDetection* finding) { return !finding->repeated; });
    const auto repeats = marked.find(r.placeholder);
    if (!unmarked || repeats == marked.end()) continue;
    SourceDetection place = *repeats->second;
    place.id.clear();
    place.start = r.start;
    place.end = r.end;
    place.repeated = false;
    outcome.repeated_places.push_back(std::move(place));
  }
}

}  // namespace veskor::backend::anonymization
