/*
 * Finds the further places of confirmed findings' values in a document's text. Non-rejected
 * detections and every place already chosen share one list of taken ranges. Sources are folded,
 * sorted longest first and searched once per surface, type and label over a single occurrence
 * index of the text, so a longer surface claims its places before a shorter one inside it.
 */
#include "documents/propagation.hpp"

#include <algorithm>
#include <set>
#include <tuple>

#include "surfaces/person_places.hpp"
#include "surfaces/surface_occurrences.hpp"

namespace veskor::backend::documents {

std::vector<PropagationPlace> propagation_places(std::string_view text,
                                                 const std::vector<const StoredDetection*>& sources,
                                                 const std::vector<StoredDetection>& existing) {
  // Rejected detections leave their range free, so a value the user rejected there can still be
  // offered where a confirmed finding repeats it.
  std::vector<std::pair<std::int64_t, std::int64_t>> taken;  // ranges no place may lie in
  for (const StoredDetection& d : existing) {
    if (d.status != kDetectionRejected) taken.emplace_back(d.start, d.end);
  }
  // Only containment counts: a place lying wholly inside a taken range is skipped, while one that
  // merely overlaps it is still offered.
  auto lies_in_taken = [&taken](std::int64_t start, std::int64_t end) {
    return std::any_of(taken.begin(), taken.end(),
                       [&](const auto& range) { return range.first <= start && end <= range.second; });
  };

  struct Source {
    const StoredDetection* detection;
    std::string key;
  };
  std::vector<Source> ordered;
  for (const StoredDetection* source : sources) {
    std::string key = surfaces::fold_surface(source->text);
    // A source whose surface folds to nothing is dropped, since there is nothing to look for.
    if (!key.empty()) ordered.push_back(Source{source, std::move(key)});
  }
  // stable_sort keeps the given order among surfaces of equal folded length.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Source& a, const Source& b) {
    return a.key.size() > b.key.size();
  });

  std::vector<PropagationPlace> places;
  if (ordered.empty()) return places;
  const surfaces::SurfaceOccurrences occurrences(text);
  std::set<std::tuple<std::string, std::string, std::string>> searched;
  for (const Source& source : ordered) {
    const StoredDetection& d = *source.detection;
    // Sources with the same folded surface, type and label are searched once, and the first in
    // sorted order becomes the source of all their places.
    if (!searched.emplace(source.key, d.pii_type, d.custom_label.value_or("")).second) continue;
    for (const surfaces::SurfaceOccurrence& place : occurrences.find(d.text)) {
      // start and end are UTF-16 offsets, while byte_start and byte_end index the UTF-8 text for
      // the substring taken below.
      const auto start = static_cast<std::int64_t>(place.start);
      const auto end = static_cast<std::int64_t>(place.end);
      if (lies_in_taken(start, end)) continue;
      if (d.pii_type == "PERSON" && d.source != kManualSource &&
          !surfaces::names_the_person(text, place.byte_start, place.byte_end, d.text)) {
        continue;
      }
      // Recording the chosen place makes later, shorter sources skip it: once "Anna Meier" takes
      // 10–20, "Anna" at 10–14 lies inside and is left.
      taken.emplace_back(start, end);
      places.push_back(PropagationPlace{
          &d, start, end, std::string(text.substr(place.byte_start, place.byte_end - place.byte_start))});
    }
  }
  return places;
}

}  // namespace veskor::backend::documents
