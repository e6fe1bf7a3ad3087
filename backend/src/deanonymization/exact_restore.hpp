#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "anonymization/anonymization_service.hpp"
#include "deanonymization/text_restore.hpp"
#include "documents/document_store.hpp"
#include "security/storage_key_service.hpp"

namespace veskor::backend::deanonymization {

// A span of an anonymized text and the document's own characters that it
// replaced (byte offsets of the anonymized text, end exclusive).
struct ExactSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string original;
};

// The reviewed document whose current anonymized result is exactly the text
// that came back: its text byte for byte, and where each replaced span sits
// in the anonymized text.
struct ExactMatch {
  std::string document_id;
  std::string document_text;
  std::vector<ExactSpan> spans;
};

// How often each known placeholder stands in a text.
using PlaceholderCounts = std::unordered_map<std::string_view, std::int64_t>;

// The counts of the bracketed placeholders a restore replaced.
PlaceholderCounts placeholder_counts(std::string_view text, const std::vector<RestoredSpan>& spans);

// Looks through the project's anonymized documents for one whose stored,
// still current result equals `text`. Only documents whose recorded
// occurrences per placeholder (from the mapping) equal the text's counts
// are read. Nothing when none matches.
std::variant<std::optional<ExactMatch>, security::KeyProblem> find_exact_match(
    std::string_view project_id, std::string_view text, const anonymization::ProjectMapping& mapping,
    const PlaceholderCounts& counts, documents::DocumentStore& documents,
    anonymization::AnonymizationService& anonymization);

}  // namespace veskor::backend::deanonymization
