#include "detection/pattern_stage.hpp"

#include <algorithm>
#include <stdexcept>

#include "detection/gazetteer/gazetteer_candidates.hpp"
#include "detection/pattern_catalog.hpp"
#include "detection/pcre_regex.hpp"
#include "detection/phone_check.hpp"
#include "util/utf16.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::detection {

namespace {

struct CompiledBuiltin {
  const BuiltinPattern* pattern;
  PcreRegex regex;
  int value_group;
};

// Compiled once for the life of the process; matching is read-only.
const std::vector<CompiledBuiltin>& compiled_patterns() {
  static const std::vector<CompiledBuiltin> compiled = [] {
    std::vector<CompiledBuiltin> list;
    for (const BuiltinPattern& pattern : builtin_patterns()) {
      PcreRegex regex = [&] {
        try {
          return PcreRegex(pattern.expression);
        } catch (const std::runtime_error& e) {
          throw std::runtime_error("built-in " + std::string(pattern.pii_type) + " " + e.what());
        }
      }();
      const int group = regex.group_number("v");
      list.push_back({&pattern, std::move(regex), group});
    }
    return list;
  }();
  return compiled;
}

const PcreRegex& phone_candidates() {
  static const PcreRegex regex(phone_candidate_expression());
  return regex;
}

const PcreRegex& iban_shape() {
  static const PcreRegex regex(iban_shape_expression());
  return regex;
}

bool overlaps(ByteSpan a, ByteSpan b) { return a.begin < b.end && b.begin < a.end; }

// The phone candidate itself, then with trailing digit groups cut off one by
// one (a number followed by another figure on the same line).
void add_phone(std::string_view text, ByteSpan span, std::vector<Candidate>& out) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double confidence = phone_number_confidence(text.substr(span.begin, span.end - span.begin));
    if (confidence > 0) {
      out.push_back({span, "PHONE", confidence});
      return;
    }
    const auto cut = text.substr(span.begin, span.end - span.begin).find_last_of(' ');
    if (cut == std::string_view::npos) return;
    span.end = span.begin + cut;
    while (span.end > span.begin && !(text[span.end - 1] >= '0' && text[span.end - 1] <= '9')) --span.end;
  }
}

}  // namespace

std::vector<Candidate> find_pattern_candidates(std::string_view text) {
  std::vector<Candidate> found;
  std::vector<ByteSpan> dates;
  for (const CompiledBuiltin& compiled : compiled_patterns()) {
    for (const auto& groups : compiled.regex.find_all(text)) {
      ByteSpan span = groups[0];
      if (compiled.value_group > 0) span = groups[compiled.value_group];
      if (span.begin == std::string_view::npos || span.end <= span.begin) continue;
      const double confidence = compiled.pattern->check(text.substr(span.begin, span.end - span.begin));
      if (confidence <= 0) continue;
      found.push_back({span, std::string(compiled.pattern->pii_type), confidence});
      if (compiled.pattern->pii_type == "DATE") dates.push_back(span);
    }
  }
  for (const auto& groups : phone_candidates().find_all(text)) {
    const ByteSpan span = groups[0];
    bool on_date = false;
    for (const ByteSpan& date : dates) on_date = on_date || overlaps(span, date);
    if (!on_date) add_phone(text, span, found);
  }
  add_gazetteer_candidates(text, found);
  // Digits inside something shaped like an IBAN belong to it, even when its
  // check digits fail: they are no card, phone or tax number of their own.
  std::vector<ByteSpan> iban_shapes;
  for (const auto& groups : iban_shape().find_all(text)) iban_shapes.push_back(groups[0]);
  if (!iban_shapes.empty()) {
    std::erase_if(found, [&](const Candidate& candidate) {
      if (candidate.pii_type == "IBAN") return false;
      return std::any_of(iban_shapes.begin(), iban_shapes.end(), [&](ByteSpan shape) {
        return candidate.span.begin >= shape.begin && candidate.span.end <= shape.end;
      });
    });
  }
  return found;
}

std::vector<Detection> to_detections(std::string_view text, const std::vector<Candidate>& candidates) {
  util::Utf16Offsets offsets(text);
  std::vector<Detection> detections;
  detections.reserve(candidates.size());
  for (const Candidate& candidate : candidates) {
    Detection detection;
    detection.start = offsets.at(candidate.span.begin);
    detection.end = offsets.at(candidate.span.end);
    detection.original_start = detection.start;
    detection.original_end = detection.end;
    detection.text = std::string(text.substr(candidate.span.begin, candidate.span.end - candidate.span.begin));
    detection.pii_type = candidate.pii_type;
    detection.confidence = candidate.confidence;
    detection.source = std::string(kPatternSource);
    detections.push_back(std::move(detection));
  }
  return detections;
}

std::vector<Detection> run_pattern_stage(std::string_view text) {
  if (!util::is_valid_utf8(text)) throw std::invalid_argument("text is not valid UTF-8");
  return to_detections(text, resolve_overlaps(find_pattern_candidates(text)));
}

}  // namespace veskor::backend::detection
