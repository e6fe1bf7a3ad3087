#include "detection/pattern_stage.hpp"

#include <algorithm>
#include <future>
#include <utility>
#include <stdexcept>

#include "detection/anchored_search.hpp"
#include "detection/column_cues.hpp"
#include "detection/free_list.hpp"
#include "detection/gazetteer/gazetteer_candidates.hpp"
#include "detection/pattern_catalog.hpp"
#include "detection/pcre_regex.hpp"
#include "detection/phone_check.hpp"
#include "detection/task_pool.hpp"
#include "detection/version_numbers.hpp"
#include "util/utf16.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::detection {

namespace {

struct CompiledBuiltin {
  const BuiltinPattern* pattern;
  PcreRegex regex;
  int value_group;

  void for_each_match(std::string_view text, const PcreRegex::MatchVisitor& visit) const {
    if (pattern->anchor != nullptr) for_each_match_near(text, regex, *pattern->anchor, visit);
    else regex.for_each_match(text, visit);
  }
};

// Compiled once for the life of the process; matching is read-only.
const std::vector<CompiledBuiltin>& compiled_patterns() {
  static const std::vector<CompiledBuiltin> compiled = [] {
    std::vector<CompiledBuiltin> list;
    for (const BuiltinPattern& pattern : builtin_patterns()) {
      PcreRegex regex = [&] {
        try {
          return PcreRegex(pattern.expression, pattern.anchor != nullptr);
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

// The phone candidate itself, then with trailing digit groups cut off one by
// one (a number followed by another figure on the same line).
// A bracket before the number whose pair lies outside stays outside: the
// finding is "0761 45 33 92" in "Tel. (0761 45 33 92)".
void add_phone(std::string_view text, ByteSpan span, std::vector<Candidate>& out) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    span.begin += unpaired_opening_bracket(text.substr(span.begin, span.end - span.begin));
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

// Whether any of `dates` (sorted by start, with the running maximum of
// their ends in `reach`) overlaps `span`.
bool touches_a_date(ByteSpan span, const std::vector<ByteSpan>& dates, const std::vector<std::size_t>& reach) {
  const auto after = std::lower_bound(dates.begin(), dates.end(), span.end,
                                      [](ByteSpan date, std::size_t end) { return date.begin < end; });
  if (after == dates.begin()) return false;
  return reach[static_cast<std::size_t>(after - dates.begin()) - 1] > span.begin;
}

// Whether `span` lies inside one of `shapes`, which are sorted and never
// overlap one another (they are the matches of one expression).
bool inside_a_shape(ByteSpan span, const std::vector<ByteSpan>& shapes) {
  auto next = std::upper_bound(shapes.begin(), shapes.end(), span.begin,
                               [](std::size_t begin, ByteSpan shape) { return begin < shape.begin; });
  if (next == shapes.begin()) return false;
  const ByteSpan& shape = *std::prev(next);
  return span.begin >= shape.begin && span.end <= shape.end;
}

// Whether `span` overlaps one of `cells` (sorted, apart from one another)
// without lying inside it: a finding that runs over a table cell's edge.
bool crosses_a_cell(ByteSpan span, const std::vector<ByteSpan>& cells) {
  auto after = std::lower_bound(cells.begin(), cells.end(), span.end,
                                [](ByteSpan cell, std::size_t end) { return cell.begin < end; });
  while (after != cells.begin()) {
    const ByteSpan& cell = *--after;
    if (cell.end <= span.begin) return false;
    if (span.begin < cell.begin || span.end > cell.end) return true;
  }
  return false;
}

}  // namespace

std::vector<Candidate> find_pattern_candidates(std::string_view text) {
  return find_pattern_candidates(text, threads_for(text.size()));
}

std::vector<Candidate> find_pattern_candidates(std::string_view text, unsigned threads,
                                               const std::vector<KeptPerson>& kept_people) {
  const std::vector<CompiledBuiltin>& patterns = compiled_patterns();
  auto scan = [&](const CompiledBuiltin& compiled, std::vector<Candidate>& out) {
    compiled.for_each_match(text, [&](const ByteSpan* groups, std::size_t) {
      ByteSpan span = groups[0];
      if (compiled.value_group > 0) span = groups[compiled.value_group];
      if (span.begin == std::string_view::npos || span.end <= span.begin) return;
      const double confidence = compiled.pattern->check(text.substr(span.begin, span.end - span.begin));
      if (confidence <= 0) return;
      if (compiled.pattern->ruled_out != nullptr && compiled.pattern->ruled_out(text, span)) return;
      out.push_back({span, compiled.pattern->pii_type, confidence});
    });
  };
  // The scans are independent of one another. On a long text they run on
  // several threads: the phone checks (the longest) on one of their own until
  // the very end, the rest shared by the others. The findings are joined in
  // catalog order: the patterns, the phone numbers, the names.
  auto check_phones = [&] {
    std::vector<std::pair<ByteSpan, Candidate>> checked;  // each shape, then the number found in it
    std::vector<Candidate> number;
    phone_candidates().for_each_match(text, [&](const ByteSpan* groups, std::size_t) {
      add_phone(text, groups[0], number);
      if (!number.empty()) checked.emplace_back(groups[0], number.back());
      number.clear();
    });
    return checked;
  };
  std::future<std::vector<std::pair<ByteSpan, Candidate>>> phone_checks;
  if (threads > 1) phone_checks = std::async(std::launch::async | std::launch::deferred, check_phones);
  std::vector<std::vector<Candidate>> per_pattern(patterns.size());
  std::vector<ByteSpan> iban_shapes;
  std::vector<Candidate> names;
  std::vector<Candidate> cells;
  std::vector<ByteSpan> reference_cells;
  run_tasks(patterns.size() + 3, threads > 1 ? threads - 1 : 1, [&](std::size_t task) {
    if (task == 0) {
      add_listed_names(text, names);
    } else if (task == 1) {
      iban_shape().for_each_match(text, [&](const ByteSpan* groups, std::size_t) { iban_shapes.push_back(groups[0]); });
    } else if (task == 2) {
      add_column_cells(text, cells, reference_cells);
    } else {
      scan(patterns[task - 3], per_pattern[task - 3]);
    }
  });
  // Each list is freed as soon as it is joined into `found`, which is sized
  // exactly, so a long text's candidates are not held twice over.
  std::size_t total = names.size() + cells.size();
  std::size_t date_count = 0;
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    total += per_pattern[i].size();
    if (patterns[i].pattern->pii_type == "DATE") date_count += per_pattern[i].size();
  }
  std::vector<Candidate> found;
  found.reserve(total);
  std::vector<ByteSpan> dates;
  dates.reserve(date_count);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const bool is_date = patterns[i].pattern->pii_type == "DATE";
    for (const Candidate& candidate : per_pattern[i]) {
      found.push_back(candidate);
      if (is_date) dates.push_back(candidate.span);
    }
    free_list(per_pattern[i]);
  }
  free_list(per_pattern);
  // Cells under a column header that names their type; what runs over a
  // cell's edge ("Uwe<tab>Krah" in two columns) is no finding.
  std::vector<ByteSpan> cell_spans;
  cell_spans.reserve(cells.size());
  for (const Candidate& cell : cells) cell_spans.push_back(cell.span);
  if (!cell_spans.empty()) {
    std::erase_if(found, [&](const Candidate& candidate) { return crosses_a_cell(candidate.span, cell_spans); });
    std::erase_if(names, [&](const Candidate& candidate) { return crosses_a_cell(candidate.span, cell_spans); });
  }
  found.insert(found.end(), cells.begin(), cells.end());
  free_list(cells);
  const std::size_t names_from = found.size();
  found.insert(found.end(), names.begin(), names.end());
  free_list(names);
  // Family names standing alone follow from the people found so far, never
  // from phone numbers.
  add_name_mentions(text, found, threads > 1 ? threads - 1 : 1, kept_people);
  // Phone candidates that overlap a date are dates: found by looking up the
  // dates sorted by start, with how far the dates up to each one reach.
  std::sort(dates.begin(), dates.end(), [](ByteSpan a, ByteSpan b) { return a.begin < b.begin; });
  std::vector<std::size_t> reach(dates.size());
  for (std::size_t i = 0; i < dates.size(); ++i) reach[i] = std::max(dates[i].end, i > 0 ? reach[i - 1] : 0);
  std::vector<Candidate> phones;
  {
    const auto checked = phone_checks.valid() ? phone_checks.get() : check_phones();
    phones.reserve(checked.size());
    for (const auto& [shape, number] : checked) {
      if (!touches_a_date(shape, dates, reach)) phones.push_back(number);
    }
  }
  free_list(dates);
  free_list(reach);
  found.reserve(found.size() + phones.size());
  found.insert(found.begin() + static_cast<std::ptrdiff_t>(names_from), phones.begin(), phones.end());
  free_list(phones);
  if (!cell_spans.empty()) {
    // Phone numbers and mentions of family names joined since.
    std::erase_if(found, [&](const Candidate& candidate) { return crosses_a_cell(candidate.span, cell_spans); });
  }
  free_list(cell_spans);
  // A code under an article, order or voucher header is no personal number.
  if (!reference_cells.empty()) {
    std::erase_if(found, [&](const Candidate& candidate) {
      return ruled_out_in_reference_cell(candidate.pii_type) && inside_a_shape(candidate.span, reference_cells);
    });
  }
  free_list(reference_cells);
  drop_version_numbers(text, found);
  // Digits inside something shaped like an IBAN belong to it, even when its
  // check digits fail: they are no card, phone or tax number of their own.
  if (!iban_shapes.empty()) {
    std::erase_if(found, [&](const Candidate& candidate) {
      return candidate.pii_type != "IBAN" && inside_a_shape(candidate.span, iban_shapes);
    });
  }
  return found;
}

std::vector<Detection> to_detections(std::string_view text, const std::vector<Candidate>& candidates) {
  static const SharedName pattern_source(kPatternSource);
  // The type names are literals of the catalog: each is looked up in the
  // shared names once per call, not once per finding.
  std::vector<std::pair<const char*, SharedName>> types;
  auto type_of = [&](std::string_view type) -> const SharedName& {
    for (const auto& [literal, name] : types) {
      if (literal == type.data() && name.size() == type.size()) return name;
    }
    return types.emplace_back(type.data(), SharedName(type)).second;
  };
  util::Utf16Offsets offsets(text);
  std::vector<Detection> detections(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& candidate = candidates[i];
    Detection& detection = detections[i];
    detection.start = offsets.at(candidate.span.begin);
    detection.end = offsets.at(candidate.span.end);
    detection.original_start = detection.start;
    detection.original_end = detection.end;
    detection.text.assign(text.substr(candidate.span.begin, candidate.span.end - candidate.span.begin));
    detection.pii_type = type_of(candidate.pii_type);
    detection.confidence = candidate.confidence;
    detection.source = pattern_source;
  }
  return detections;
}

std::vector<Detection> run_pattern_stage(std::string_view text, const std::vector<KeptPerson>& kept_people) {
  if (!util::is_valid_utf8(text)) throw std::invalid_argument("text is not valid UTF-8");
  return to_detections(text, resolve_overlaps(find_pattern_candidates(text, threads_for(text.size()), kept_people)));
}

}  // namespace veskor::backend::detection
