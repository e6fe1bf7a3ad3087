#include "deanonymization/exact_restore.hpp"

#include <algorithm>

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

}  // namespace

std::variant<std::optional<ExactMatch>, security::KeyProblem> find_exact_match(
    std::string_view project_id, std::string_view text, documents::DocumentStore& documents,
    anonymization::AnonymizationService& anonymization) {
  for (const documents::DocumentSummary& summary : documents.list_by_project(project_id)) {
    if (summary.status != documents::kStatusAnonymized) continue;
    auto answer = anonymization.anonymized(summary.id);
    if (auto* problem = std::get_if<security::KeyProblem>(&answer)) return *problem;
    auto* view = std::get_if<anonymization::ResultView>(&answer);
    // A stale or dropped result no longer speaks for the document.
    if (!view || view->outcome.anonymized_text != text) continue;
    std::optional<std::string> document_text;
    try {
      document_text = documents.text(summary.id);
    } catch (const documents::SealingError& error) {
      return error.problem();
    }
    if (!document_text) continue;
    return std::optional<ExactMatch>(
        ExactMatch{summary.id, std::move(*document_text), spans_in_anonymized(std::move(view->outcome.replacements))});
  }
  return std::optional<ExactMatch>();
}

}  // namespace veskor::backend::deanonymization
