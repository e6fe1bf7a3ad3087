#include "deanonymization/exact_restore.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>

namespace veskor::backend::deanonymization {
namespace {

// The replacements moved from the document text into the anonymized text.
std::vector<ExactSpan> spans_in_anonymized(std::vector<anonymization::Replacement> replacements) {
  std::sort(replacements.begin(), replacements.end(),
            [](const auto& a, const auto& b) { return a.byte_start < b.byte_start; });
  std::vector<ExactSpan> spans;
  spans.reserve(replacements.size());
  std::int64_t shift = 0;
  for (auto& r : replacements) {
    const auto begin = static_cast<std::size_t>(static_cast<std::int64_t>(r.byte_start) + shift);
    spans.push_back({begin, begin + r.placeholder.size(), std::move(r.original_text)});
    shift += static_cast<std::int64_t>(r.placeholder.size()) -
             static_cast<std::int64_t>(r.byte_end - r.byte_start);
  }
  return spans;
}

// The documents whose recorded placeholder occurrences equal the counts; for
// a text without placeholders, the anonymized documents without any.
std::vector<std::string> candidates(std::string_view project_id, const anonymization::ProjectMapping& mapping,
                                    const PlaceholderCounts& counts, documents::DocumentStore& documents) {
  std::map<std::string, std::map<std::string_view, std::int64_t>> recorded;
  for (const auto& entry : mapping.entries) {
    for (const auto& [document_id, count] : entry.occurrences_by_document) {
      if (count > 0) recorded[document_id][entry.placeholder] += count;
    }
  }
  std::vector<std::string> out;
  if (counts.empty()) {
    for (const documents::DocumentSummary& summary : documents.list_by_project(project_id)) {
      if (summary.status == documents::kStatusAnonymized && !recorded.contains(summary.id)) out.push_back(summary.id);
    }
    return out;
  }
  for (const auto& [document_id, per_placeholder] : recorded) {
    if (per_placeholder.size() != counts.size()) continue;
    const bool same = std::all_of(per_placeholder.begin(), per_placeholder.end(), [&](const auto& item) {
      const auto found = counts.find(item.first);
      return found != counts.end() && found->second == item.second;
    });
    if (same) out.push_back(document_id);
  }
  return out;
}

// How often each of the table's originals was put back, by its address,
// with the placeholder as first written. A restore counts tens of thousands
// of placeholders over at most the table's entries: open addressing over a
// power-of-two table, found by a multiplicative hash, spares the division
// and the nodes of a general hash map.
class CountsByOriginal {
 public:
  struct Counted {
    const std::string* original = nullptr;
    std::string_view first;
    std::int64_t count = 0;
  };

  Counted& operator[](const std::string* original) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    Counted& slot = slots_[slot_of(original)];
    if (!slot.original) {
      slot.original = original;
      ++used_;
    }
    return slot;
  }
  std::size_t size() const { return used_; }
  const std::vector<Counted>& slots() const { return slots_; }

 private:
  // The slot holding `original`, or the free one where it goes.
  std::size_t slot_of(const std::string* original) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = (reinterpret_cast<std::uintptr_t>(original) * 0x9E3779B97F4A7C15ull) >> shift_;
    while (slots_[at].original && slots_[at].original != original) at = (at + 1) & mask;
    return at;
  }
  void grow() {
    std::vector<Counted> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Counted{});
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(slots_.size()));
    for (const Counted& counted : old) {
      if (counted.original) slots_[slot_of(counted.original)] = counted;
    }
  }

  std::vector<Counted> slots_;
  std::size_t used_ = 0;
  unsigned shift_ = 64;
};

}  // namespace

PlaceholderCounts placeholder_counts(std::string_view text, const std::vector<RestoredSpan>& spans) {
  // Counted by the table's original (one per placeholder), which is cheaper
  // to look up than the placeholder's text; then keyed by that text.
  CountsByOriginal by_original;
  for (const RestoredSpan& span : spans) {
    if (text[span.begin] != '[') continue;
    auto& counted = by_original[span.original];
    if (counted.count++ == 0) counted.first = text.substr(span.begin, span.end - span.begin);
  }
  PlaceholderCounts counts;
  counts.reserve(by_original.size());
  for (const auto& counted : by_original.slots()) {
    if (counted.original) counts[counted.first] += counted.count;
  }
  return counts;
}

std::variant<std::optional<ExactMatch>, security::KeyProblem> find_exact_match(
    std::string_view project_id, std::string_view text, const anonymization::ProjectMapping& mapping,
    const PlaceholderCounts& counts, documents::DocumentStore& documents,
    anonymization::AnonymizationService& anonymization) {
  for (const std::string& document_id : candidates(project_id, mapping, counts, documents)) {
    auto answer = anonymization.anonymized(document_id);
    if (auto* problem = std::get_if<security::KeyProblem>(&answer)) return *problem;
    auto* view = std::get_if<anonymization::ResultView>(&answer);
    // A stale or dropped result no longer speaks for the document.
    if (!view || view->outcome.anonymized_text != text) continue;
    std::optional<std::string> document_text;
    try {
      document_text = documents.text(document_id);
    } catch (const documents::SealingError& error) {
      return error.problem();
    }
    if (!document_text) continue;
    return std::optional<ExactMatch>(
        ExactMatch{document_id, std::move(*document_text), spans_in_anonymized(std::move(view->outcome.replacements))});
  }
  return std::optional<ExactMatch>();
}

}  // namespace veskor::backend::deanonymization
