/*
 * Turns a document's selected detections into placeholder text and grows the project's mapping. A
 * ReplacementPlan first adds every further whole-word place of each applied surface as a repeated
 * finding, then clamps the detections, merges overlapping ones into spans and widens them to whole
 * characters. anonymize_text walks these spans in order and resolves each one to an entity, using
 * person identities, an index of the mapping and the re-basing of this document's own people. For
 * each span it gets or makes that entity's mapping entry, appends the placeholder and collects
 * replacements, clusters and stats. selection_fingerprint hashes the text and the planned spans so
 * callers can tell when a stored result no longer matches.
 */
#include "anonymization/anonymizer.hpp"

#include <sodium.h>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "anonymization/person_entity.hpp"
#include "anonymization/person_identity.hpp"
#include "anonymization/placeholder_label.hpp"
#include "anonymization/surface.hpp"
#include "surfaces/person_places.hpp"
#include "surfaces/surface_occurrences.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::anonymization {
namespace {

using surfaces::fold_surface;
using surfaces::SurfaceOccurrence;
using surfaces::SurfaceOccurrences;

bool contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// One stretch of text to replace: the union of overlapping detections.
struct ReplacementPlan::Span {
  // start and end are in UTF-16 units; byte_start and byte_end are the matching UTF-8 offsets,
  // rounded outward to whole characters.
  std::size_t start = 0;  // UTF-16 units
  std::size_t end = 0;
  std::size_t byte_start = 0;
  std::size_t byte_end = 0;
  // The lead points into the plan's clamped vector, so that vector must outlive the span and must
  // not reallocate.
  const SourceDetection* lead = nullptr;  // whose type and label the span takes
  // Counts only detections that are not repeated; 0 means every detection in the span was an added
  // repeated place.
  std::int64_t detection_count = 0;
};

namespace {

using Span = ReplacementPlan::Span;

// Ranks detections for leading a span; true when `a` leads over `b`.
bool leads(const SourceDetection& a, const SourceDetection& b) {
  // Ranks by length, then confirmed status, then higher confidence, then earlier start, then
  // smaller id. A 6-unit pending detection leads over a 4-unit confirmed one.
  const std::size_t length_a = a.end - a.start;
  const std::size_t length_b = b.end - b.start;
  if (length_a != length_b) return length_a > length_b;
  const bool confirmed_a = a.status == "confirmed";
  const bool confirmed_b = b.status == "confirmed";
  if (confirmed_a != confirmed_b) return confirmed_a;
  if (a.confidence != b.confidence) return a.confidence > b.confidence;
  if (a.start != b.start) return a.start < b.start;
  return a.id < b.id;
}

// The detections clamped to the text and merged where they overlap, sorted by start.
std::vector<Span> plan_spans(std::string_view text, const std::vector<SourceDetection>& detections,
                             std::vector<SourceDetection>& clamped) {
  const std::size_t length = util::utf16_length(text);
  // clamped is cleared first, because leads point into it and stale entries must not remain.
  clamped.clear();
  clamped.reserve(detections.size());
  for (const SourceDetection& detection : detections) {
    SourceDetection copy = detection;
    // An end past the text is cut to the text's length. A detection that then starts at or after
    // its end is dropped, which includes one that starts beyond the text.
    copy.end = std::min(copy.end, length);
    if (copy.start >= copy.end) continue;
    clamped.push_back(std::move(copy));
  }
  // Sorts by start ascending, then by end descending (a and b swap in the middle position), then
  // by id. At an equal start the longest comes first and becomes the span's first lead.
  std::sort(clamped.begin(), clamped.end(), [](const SourceDetection& a, const SourceDetection& b) {
    return std::tie(a.start, b.end, a.id) < std::tie(b.start, a.end, b.id);
  });

  std::vector<Span> spans;
  for (const SourceDetection& detection : clamped) {
    // Only a real overlap merges. A detection starting exactly at the span's end starts a new
    // span, so [0,4) and [4,7) stay two replacements.
    if (!spans.empty() && detection.start < spans.back().end) {
      Span& span = spans.back();
      span.end = std::max(span.end, detection.end);
      if (leads(detection, *span.lead)) span.lead = &detection;
      if (!detection.repeated) ++span.detection_count;
      continue;
    }
    spans.push_back(Span{detection.start, detection.end, 0, 0, &detection, detection.repeated ? 0 : 1});
  }

  util::Utf16ToBytes bytes(text);
  for (Span& span : spans) {
    // Rounds the start down and the end up, so a span cut inside a character still covers the
    // whole character.
    span.byte_start = bytes.byte_at(span.start, util::Utf16ToBytes::Round::Down);
    span.byte_end = bytes.byte_at(span.end, util::Utf16ToBytes::Round::Up);
  }
  // Widening a span to whole characters can make it reach into the next one.
  std::vector<Span> merged;
  for (Span& span : spans) {
    // Merges spans that overlap in bytes after widening; spans that only touch stay apart, as
    // above.
    if (!merged.empty() && span.byte_start < merged.back().byte_end) {
      Span& last = merged.back();
      last.byte_end = std::max(last.byte_end, span.byte_end);
      last.end = std::max(last.end, span.end);
      if (leads(*span.lead, *last.lead)) last.lead = span.lead;
      last.detection_count += span.detection_count;
      continue;
    }
    merged.push_back(span);
  }
  // UTF-16 offsets of the widened spans.
  std::size_t units = 0;
  std::size_t byte = 0;
  // Walks UTF-8 lead bytes from where it last stopped, counting one UTF-16 unit per character and
  // two for a 4-byte one. For example, "é" is 2 bytes and 1 unit, and an emoji is 4 bytes and 2
  // units. The targets must rise from call to call, as the merged spans do.
  auto advance_to = [&](std::size_t target) {
    while (byte < target) {
      const auto lead = static_cast<unsigned char>(text[byte]);
      const std::size_t size = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      units += size == 4 ? 2 : 1;
      byte += size;
    }
    return units;
  };
  for (Span& span : merged) {
    span.start = advance_to(span.byte_start);
    span.end = advance_to(span.byte_end);
  }
  return merged;
}

// Stretches of text (UTF-16 units) that are replaced, merged where they
// overlap or touch.
class RangeSet {
 public:
  // Extends start back to the preceding range when that range reaches it, then absorbs every
  // following range that starts at or before end. For example, {[0,3),[5,8)} with add(3,5) becomes
  // [0,8).
  void add(std::size_t start, std::size_t end) {
    auto it = ranges_.upper_bound(start);
    if (it != ranges_.begin() && std::prev(it)->second >= start) {
      --it;
      start = it->first;
    }
    while (it != ranges_.end() && it->first <= end) {
      end = std::max(end, it->second);
      it = ranges_.erase(it);
    }
    ranges_.emplace(start, end);
  }
  // True only when one stored range holds the whole stretch; coverage spread over two ranges would
  // not count, but add already joins touching ranges.
  bool contains(std::size_t start, std::size_t end) const {
    auto it = ranges_.upper_bound(start);
    if (it == ranges_.begin()) return false;
    --it;
    return end <= it->second;
  }

 private:
  std::map<std::size_t, std::size_t> ranges_;  // start -> end
};

// The detections with every other whole-word place of an applied finding's
// surface added as a repeated finding of the same type and label, so that no
// copy of a replaced value stays in the text; a person's name only where it
// names the person (surfaces/person_places.hpp: the same case, no compound,
// a cue for a name that is also a word) unless the user marked it by hand. Longer surfaces go first (a
// place of "Anna Meier" is not taken by "Anna"), confirmed ones before
// pending ones; places that lie inside what is replaced anyway are left out.
std::vector<SourceDetection> with_repeated_places(std::string_view text,
                                                  const std::vector<SourceDetection>& detections,
                                                  const std::vector<SourceDetection>& declined) {
  std::vector<SourceDetection> clamped;
  // The spans give the places already replaced, which repeated places must not cover again.
  const std::vector<Span> spans = plan_spans(text, detections, clamped);
  struct Source {
    const SourceDetection* detection;
    std::string surface;
    std::string key;
  };
  // Byte offsets of the detections' ends, found in one pass over the text.
  std::set<std::size_t> units;
  for (const SourceDetection& detection : clamped) {
    units.insert(detection.start);
    units.insert(detection.end);
  }
  std::map<std::size_t, std::size_t> byte_of;
  util::Utf16ToBytes bytes(text);
  // Each distinct offset is translated once, rounding down to a character start.
  for (std::size_t unit : units) byte_of[unit] = bytes.byte_at(unit, util::Utf16ToBytes::Round::Down);
  std::vector<Source> sources;
  for (const SourceDetection& detection : clamped) {
    const std::size_t begin = byte_of[detection.start];
    // Guards against an end that maps before its begin, so the substring is never negative in
    // length.
    const std::size_t end = std::max(begin, byte_of[detection.end]);
    std::string surface(text.substr(begin, end - begin));
    std::string key = fold_surface(surface);
    // A surface that folds to nothing has nothing to search for, so it is dropped.
    if (key.empty()) continue;
    sources.push_back(Source{&detection, std::move(surface), std::move(key)});
  }
  RangeSet covered;
  for (const Span& span : spans) covered.add(span.start, span.end);
  // Where the user rejected a finding, the value stays as written.
  std::vector<std::pair<std::size_t, std::size_t>> refused;
  for (const SourceDetection& d : declined) refused.emplace_back(d.start, d.end);
  // Any overlap with a rejected finding refuses the place; ranges are half-open, so merely
  // touching is allowed.
  const auto is_refused = [&refused](std::size_t start, std::size_t end) {
    return std::any_of(refused.begin(), refused.end(), [&](const auto& r) { return r.first < end && start < r.second; });
  };
  // The stable sort keeps the earlier order among equals after start and id have decided.
  std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
    if (a.key.size() != b.key.size()) return a.key.size() > b.key.size();
    const bool confirmed_a = a.detection->status == "confirmed";
    const bool confirmed_b = b.detection->status == "confirmed";
    if (confirmed_a != confirmed_b) return confirmed_a;
    return std::tie(a.detection->start, a.detection->id) < std::tie(b.detection->start, b.detection->id);
  });

  // The result starts with the detections as given, not clamped; repeated places are appended
  // after them.
  std::vector<SourceDetection> out = detections;
  const SurfaceOccurrences occurrences(text);
  std::set<std::string> searched;  // key, type and label
  for (const Source& source : sources) {
    const SourceDetection& lead = *source.detection;
    const std::string label = lead.custom_label.value_or("");
    // Each combination of folded key, type and label is searched once. The first source in the
    // sorted order becomes the lead of all its repeated places.
    if (!searched.insert(source.key + '\n' + lead.pii_type + '\n' + label).second) continue;
    std::size_t number = 0;
    for (const SurfaceOccurrence& place : occurrences.find(source.surface)) {
      if (covered.contains(place.start, place.end) || is_refused(place.start, place.end)) continue;
      // A value the user marked by hand goes wherever it stands as a word.
      if (lead.pii_type == "PERSON" && lead.source != "manual" &&
          !surfaces::names_the_person(text, place.byte_start, place.byte_end, source.surface)) {
        continue;
      }
      SourceDetection repeated = lead;
      // Repeated ids are the lead's id with "#1", "#2" and so on, counted per search.
      repeated.id = lead.id + "#" + std::to_string(++number);
      repeated.start = place.start;
      repeated.end = place.end;
      repeated.repeated = true;
      // Marking the place covered stops a shorter surface, searched later, from taking it again;
      // this is why longer keys sort first.
      covered.add(place.start, place.end);
      out.push_back(std::move(repeated));
    }
  }
  return out;
}

std::string label_for(const SourceDetection& lead, std::string_view surface,
                      const std::vector<LabelOverride>& overrides) {
  return entity_label(lead.pii_type, lead.custom_label, surface, overrides);
}

// Entries of the mapping by entity, and the highest number per label.
class MappingIndex {
 public:
  // Indexes every existing entry once, by entity key and by the highest number per label.
  explicit MappingIndex(ProjectMapping& mapping) : mapping_(mapping) {
    for (std::size_t i = 0; i < mapping_.entries.size(); ++i) note(i);
  }

  bool holds(const std::string& key) const { return by_entity_.contains(key); }

  // Gives the entries of the entity `from` to the person of `sex` (`to` is its key).
  void qualify(const std::string& from, const std::string& to, const std::string& sex) {
    // With no entries under `from` this does nothing. Otherwise they move to `to` with their
    // person_sex set.
    auto found = by_entity_.find(from);
    if (found == by_entity_.end()) return;
    std::vector<std::size_t> members = std::move(found->second);
    by_entity_.erase(found);
    for (std::size_t index : members) mapping_.entries[index].person_sex = sex;
    std::vector<std::size_t>& target = by_entity_[to];
    target.insert(target.end(), members.begin(), members.end());
  }

  // The entry of the entity with this label (its index in the mapping); made
  // when there is none, and made the entity's active one.
  std::size_t entry_for_entity(const std::string& key, const std::string& pii_type,
                               const std::string& surface, const std::string& label,
                               const std::string& person_sex = {}) {
    // Among entries with this label, an active one is preferred; otherwise the last matching one
    // is kept.
    std::vector<std::size_t>& members = by_entity_[key];
    std::optional<std::size_t> chosen;
    for (std::size_t index : members) {
      if (mapping_.entries[index].label == label) {
        // Prefer the active one should several carry the label.
        if (!chosen || !mapping_.entries[index].superseded_by) chosen = index;
      }
    }
    if (!chosen) {
      MappingRecord record;
      record.label = label;
      // Numbers rise per label: with highest_ at 3 for a label, the new entry gets 4.
      record.number = ++highest_[label];
      record.placeholder = anonymization::placeholder_for(label, record.number);
      record.pii_type = pii_type;
      record.original_text = surface;
      record.person_sex = person_sex;
      mapping_.entries.push_back(std::move(record));
      chosen = mapping_.entries.size() - 1;
      note(*chosen);
    }
    const std::string placeholder = mapping_.entries[*chosen].placeholder;
    // Afterwards the chosen entry is the entity's only active one; every other entry of the entity
    // points to its placeholder.
    for (std::size_t index : by_entity_[key]) {
      MappingRecord& entry = mapping_.entries[index];
      if (index == *chosen) {
        entry.superseded_by.reset();
      } else {
        entry.superseded_by = placeholder;
      }
    }
    return *chosen;
  }

 private:
  void note(std::size_t index) {
    const MappingRecord& entry = mapping_.entries[index];
    by_entity_[entity_key_of(entry)].push_back(index);
    std::int64_t& highest = highest_[entry.label];
    highest = std::max(highest, entry.number);
  }

  ProjectMapping& mapping_;
  std::unordered_map<std::string, std::vector<std::size_t>> by_entity_;
  std::unordered_map<std::string, std::int64_t> highest_;
};

// The active PERSON entries that no document of the project but `document_id`
// has an occurrence of: what this document's earlier anonymization made.
std::unordered_map<std::string, std::size_t> own_people(const ProjectMapping& mapping,
                                                        const std::string& document_id) {
  // Keeps a PERSON entry only when it is active and this document is the only one with occurrences
  // of it. It must be called before clear_document on the mapping, because it reads this
  // document's occurrence counts.
  std::unordered_map<std::string, std::size_t> own;
  for (std::size_t index = 0; index < mapping.entries.size(); ++index) {
    const MappingRecord& entry = mapping.entries[index];
    if (entry.pii_type != "PERSON" || entry.superseded_by || !entry.occurrences_by_document.contains(document_id)) {
      continue;
    }
    if (entry.occurrences_by_document.size() == 1) own.emplace(entity_key_of(entry), index);
  }
  return own;
}

// A person's value comes from the findings this anonymization replaces: an
// entry only this document made whose whole value none of its spans holds
// any more (the user rejected "Amtsrätin Meisenbach" and kept "Meisenbach")
// takes the longest of its spans as its value, and keeps its placeholder, so
// a restore never brings back words the text still carries.
void rebase_own_people(std::string_view text, const std::vector<Span>& spans, std::vector<PersonEntity>& persons,
                       ProjectMapping& mapping, const std::unordered_map<std::string, std::size_t>& own) {
  // Nothing to re-base when this document made no person of its own.
  if (own.empty()) return;
  std::map<std::size_t, std::vector<std::size_t>> spans_of_entry;
  for (std::size_t at = 0; at < spans.size(); ++at) {
    if (spans[at].lead->pii_type != "PERSON" || persons[at].surface.empty()) continue;
    // Spans are matched to entries by their entity key including sex, as own_people keyed them.
    const auto found = own.find(entity_key("PERSON", persons[at].surface, persons[at].sex));
    if (found != own.end()) spans_of_entry[found->second].push_back(at);
  }
  std::set<std::string> held;
  for (const MappingRecord& entry : mapping.entries) held.insert(entity_key_of(entry));
  for (const auto& [index, members] : spans_of_entry) {
    MappingRecord& entry = mapping.entries[index];
    // The whole value's key is taken without sex, and so are the span keys compared with it below.
    const std::string whole = entity_key("PERSON", entry.original_text);
    std::string value;
    bool holds_whole = false;
    for (std::size_t at : members) {
      const std::string_view surface = text.substr(spans[at].byte_start, spans[at].byte_end - spans[at].byte_start);
      holds_whole = holds_whole || entity_key("PERSON", surface) == whole;
      // Keeps the span surface with the longest key as the new value.
      if (entity_key("PERSON", surface).size() > entity_key("PERSON", value).size()) value = surface;
    }
    // An entry is left as it is when any span still holds its whole value, or when no span gave a
    // value.
    if (holds_whole || value.empty()) continue;
    // Another entry holds that value already: the spans take it, this one is left behind.
    if (!held.contains(entity_key("PERSON", value, entry.person_sex))) entry.original_text = value;
    for (std::size_t at : members) {
      persons[at].surface = value;
      // plain_key is renewed only where the person had one, so spans without it stay without.
      if (!persons[at].plain_key.empty()) persons[at].plain_key = entity_key("PERSON", value);
    }
  }
}

}  // namespace

bool is_selected(const SourceDetection& detection, const SelectionOptions& options) {
  // A rejected detection is never selected, whatever the options say.
  if (detection.status == "rejected") return false;
  // An OTHER detection with a custom label is decided by disabled_labels alone; enabled_types does
  // not apply to it.
  if (detection.pii_type == "OTHER" && detection.custom_label) {
    if (contains(options.disabled_labels, *detection.custom_label)) return false;
  } else if (options.enabled_types && !contains(*options.enabled_types, detection.pii_type)) {
    return false;
  }
  // Confirmed detections skip the confidence threshold. With a threshold of 0.8, a pending
  // detection at 0.7 is left out and a confirmed one at 0.1 is kept.
  if (detection.status == "confirmed") return true;
  return !options.confidence_threshold || detection.confidence >= *options.confidence_threshold;
}

std::vector<SourceDetection> select_detections(const std::vector<SourceDetection>& detections,
                                               const SelectionOptions& options) {
  std::vector<SourceDetection> selected;
  for (const SourceDetection& detection : detections) {
    if (is_selected(detection, options)) selected.push_back(detection);
  }
  return selected;
}

struct ReplacementPlan::Parts {
  std::vector<SourceDetection> clamped;  // the spans' leads point into it
  std::vector<Span> spans;
};

ReplacementPlan::ReplacementPlan(std::string_view text, const std::vector<SourceDetection>& selected,
                                 const std::vector<SourceDetection>& declined)
    : parts_(std::make_unique<Parts>()) {
  // The clamped detections are stored in parts_, so the spans' leads stay valid for as long as the
  // plan lives.
  parts_->spans = plan_spans(text, with_repeated_places(text, selected, declined), parts_->clamped);
}

ReplacementPlan::~ReplacementPlan() = default;

AnonymizationOutcome anonymize_text(const std::string& document_id, std::string_view text,
                                    const std::vector<SourceDetection>& detections,
                                    const std::vector<LabelOverride>& overrides,
                                    ProjectMapping& mapping,
                                    const std::vector<SourceDetection>& declined) {
  return anonymize_text(document_id, text, ReplacementPlan(text, detections, declined), overrides, mapping);
}

AnonymizationOutcome anonymize_text(const std::string& document_id, std::string_view text,
                                    const ReplacementPlan& plan, const std::vector<LabelOverride>& overrides,
                                    ProjectMapping& mapping) {
  const std::vector<Span>& spans = plan.parts().spans;
  // Taken before clear_document, for the reason given at own_people.
  const std::unordered_map<std::string, std::size_t> own = own_people(mapping, document_id);
  mapping.clear_document(document_id);

  // The people known by their whole names: the project's, then this document's.
  PersonIdentities people;
  // Known whole names come from active PERSON entries only, and are added before this document's
  // mentions.
  for (const MappingRecord& entry : mapping.entries) {
    if (entry.pii_type == "PERSON" && !entry.superseded_by) people.add_known(entry.original_text);
  }
  for (const Span& span : spans) {
    if (span.lead->pii_type == "PERSON") {
      people.add_mention(text, span.byte_start, span.byte_end);
    }
  }

  std::vector<PersonMention> mentions;
  for (const Span& span : spans) {
    if (span.lead->pii_type == "PERSON") mentions.push_back(PersonMention{span.byte_start, span.byte_end});
  }
  // One slot per span; non-person spans keep an empty PersonEntity, so the plain surface is used
  // for them.
  std::vector<PersonEntity> persons(spans.size());
  {
    // This index is only for person_entities' lookups and is dropped before re-basing changes
    // entries.
    MappingIndex known(mapping);
    const std::vector<PersonEntity> found_persons =
        person_entities(text, mentions, people, [&known](const std::string& key) { return known.holds(key); });
    // Assumes person_entities answers one entity per mention, in mention order, which matches the
    // order of the PERSON spans.
    for (std::size_t at = 0, next = 0; at < spans.size(); ++at) {
      if (spans[at].lead->pii_type == "PERSON") persons[at] = found_persons[next++];
    }
  }
  rebase_own_people(text, spans, persons, mapping, own);
  // Rebuilt after re-basing, because that may change entries' original_text and so their entity
  // keys.
  MappingIndex index(mapping);

  AnonymizationOutcome outcome;
  // Resolved per entity for this document only, so the first occurrence alone fixes the label and
  // entry used by later ones.
  std::unordered_map<std::string, std::size_t> entry_of_entity;
  std::map<std::string, std::size_t> cluster_of_placeholder;
  std::size_t copied = 0;
  for (std::size_t at = 0; at < spans.size(); ++at) {
    const Span& span = spans[at];
    const std::string surface(text.substr(span.byte_start, span.byte_end - span.byte_start));
    const std::string& pii_type = span.lead->pii_type;
    const PersonEntity& person = persons[at];
    const std::string& entity_surface = person.surface.empty() ? surface : person.surface;
    const std::string key = entity_key(pii_type, entity_surface, person.sex);
    auto known = entry_of_entity.find(key);
    if (known == entry_of_entity.end()) {
      // Entries recorded under the name without sex are moved to this sexed entity before it is
      // looked up.
      if (!person.plain_key.empty()) index.qualify(person.plain_key, key, person.sex);
      // The first occurrence in this document decides the entity's label.
      const std::string label = label_for(*span.lead, entity_surface, overrides);
      known = entry_of_entity.emplace(key, index.entry_for_entity(key, pii_type, entity_surface, label, person.sex))
                  .first;
    }
    MappingRecord& entry = mapping.entries[known->second];
    const std::string placeholder = entry.placeholder;

    // Copies the untouched text between the previous span and this one; spans are in byte order
    // and do not overlap.
    outcome.anonymized_text.append(text.substr(copied, span.byte_start - copied));
    outcome.anonymized_text += placeholder;
    copied = span.byte_end;
    outcome.replacements.push_back(Replacement{span.start, span.end, span.byte_start, span.byte_end,
                                               surface, placeholder, pii_type});
    // A span made only of repeated places has no finding of its own. It is reported with an empty
    // id so the caller can add it as a finding.
    if (span.detection_count == 0) {
      SourceDetection place = *span.lead;
      place.id.clear();
      place.start = span.start;
      place.end = span.end;
      place.repeated = false;
      outcome.repeated_places.push_back(std::move(place));
    }
    ++entry.occurrences_by_document[document_id];

    // One cluster per placeholder, made at its first span; its canonical text is the entry's value
    // after any re-basing.
    auto [cluster, fresh] = cluster_of_placeholder.emplace(placeholder, outcome.clusters.size());
    if (fresh) {
      EntityCluster made;
      made.id = placeholder;
      made.canonical_text = entry.original_text;
      made.pii_type = pii_type;
      made.placeholder = placeholder;
      outcome.clusters.push_back(std::move(made));
    }
    EntityCluster& group = outcome.clusters[cluster->second];
    if (!contains(group.member_texts, surface)) group.member_texts.push_back(surface);
    group.detection_count += span.detection_count;
    if (!contains(outcome.stats.pii_types_found, pii_type)) {
      outcome.stats.pii_types_found.push_back(pii_type);
    }
  }
  outcome.anonymized_text.append(text.substr(copied));
  outcome.stats.total_replacements = static_cast<std::int64_t>(outcome.replacements.size());
  outcome.stats.unique_entities = static_cast<std::int64_t>(outcome.clusters.size());
  outcome.mapping = mapping_view(mapping, outcome.replacements);
  return outcome;
}

// Lists the entries used by the replacements in order of first use, with their counts. It then
// adds each superseded entry whose successor is used but which is not used itself, with count 0.
// For example, a superseded [PERSON_1] pointing to a used [PERSON_2] shows as 0.
std::vector<MappingEntryView> mapping_view(const ProjectMapping& mapping,
                                           const std::vector<Replacement>& replacements) {
  std::vector<std::string> order;
  std::map<std::string, std::int64_t> counts;
  for (const Replacement& replacement : replacements) {
    if (counts[replacement.placeholder]++ == 0) order.push_back(replacement.placeholder);
  }
  auto view_of = [](const MappingRecord& entry, std::int64_t occurrences) {
    MappingEntryView view{entry.placeholder, entry.original_text, entry.pii_type,
                          occurrences,       std::nullopt,        entry.superseded_by};
    // A label is shown only when it differs from the type's default label.
    if (entry.label != default_label(entry.pii_type)) view.label = entry.label;
    return view;
  };
  std::vector<MappingEntryView> views;
  for (const std::string& placeholder : order) {
    if (const MappingRecord* entry = mapping.find(placeholder)) {
      views.push_back(view_of(*entry, counts[placeholder]));
    }
  }
  for (const MappingRecord& entry : mapping.entries) {
    if (entry.superseded_by && counts.contains(*entry.superseded_by) &&
        !counts.contains(entry.placeholder)) {
      views.push_back(view_of(entry, 0));
    }
  }
  return views;
}

std::string selection_fingerprint(std::string_view text,
                                  const std::vector<SourceDetection>& selected,
                                  const std::vector<SourceDetection>& declined) {
  return selection_fingerprint(text, ReplacementPlan(text, selected, declined));
}

std::string selection_fingerprint(std::string_view text, const ReplacementPlan& plan) {
  const std::vector<Span>& spans = plan.parts().spans;
  crypto_generichash_state state;
  // Unkeyed hash with the default output length; the hex string is twice that many characters.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
  // Each piece is framed as its byte length and a colon, so boundaries cannot shift between
  // pieces: "ab","c" hashes "2:ab1:c" while "a","bc" hashes "1:a2:bc".
  auto feed = [&state](std::string_view piece) {
    const std::string framed = std::to_string(piece.size()) + ":";
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(framed.data()),
                              framed.size());
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                              piece.size());
  };
  feed(text);
  for (const Span& span : spans) {
    feed(std::to_string(span.byte_start) + "-" + std::to_string(span.byte_end));
    feed(span.lead->pii_type);
    // The label counts only for OTHER, so renaming the label of any other type keeps the
    // fingerprint and the stored result can take up the rename.
    feed(span.lead->pii_type == "OTHER" && span.lead->custom_label ? *span.lead->custom_label : "");
  }
  unsigned char digest[crypto_generichash_BYTES];
  crypto_generichash_final(&state, digest, sizeof digest);
  char hex[crypto_generichash_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

}  // namespace veskor::backend::anonymization
