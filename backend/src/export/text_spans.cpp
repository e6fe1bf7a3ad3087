/*
 * Turns replacements into byte spans of UTF-8 text and writes the text with them replaced.
 * byte_spans converts each replacement's UTF-16 start and end to byte offsets and checks the text
 * there against the original, while surfaces_of and find_surfaces locate surfaces by search
 * instead. Both return spans sorted by begin and non-overlapping, which is what apply_spans needs.
 */
#include "export/text_spans.hpp"

#include <algorithm>
#include <set>

#include "surfaces/surface_edges.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::exporting {
namespace {

// A boundary is the end or any byte that is not a continuation byte (10xxxxxx); in "é" (C3 A9)
// offset 1 is not one.
bool is_boundary(std::string_view text, std::size_t offset) {
  return offset >= text.size() || (static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80;
}

// Byte offsets of the UTF-16 positions asked for (all on one pass); nullopt
// entries for positions that fall inside a character or beyond the end.
std::vector<std::optional<std::size_t>> bytes_of_units(std::string_view text, std::vector<std::size_t> units) {
  std::vector<std::size_t> order(units.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Conversions run in ascending unit order, but each result is stored at its original index, so
  // out lines up with units.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return units[a] < units[b]; });
  std::vector<std::optional<std::size_t>> out(units.size());
  util::Utf16ToBytes bytes(text);
  for (std::size_t i : order) out[i] = bytes.exact_byte_at(units[i]);
  return out;
}

}  // namespace

std::optional<std::vector<ByteSpan>> byte_spans(std::string_view text, const std::vector<Replacement>& replacements) {
  std::vector<std::size_t> units;
  for (const Replacement& r : replacements) {
    units.push_back(r.start);
    units.push_back(r.end);
  }
  // Entries 2i and 2i+1 of units, and so of bytes, are the start and end of replacement i.
  const auto bytes = bytes_of_units(text, units);
  std::vector<ByteSpan> spans;
  for (std::size_t i = 0; i < replacements.size(); ++i) {
    const auto& begin = bytes[2 * i];
    const auto& end = bytes[2 * i + 1];
    // Empty spans (begin equal to end) are rejected as well as reversed ones.
    if (!begin || !end || *begin >= *end) return std::nullopt;
    if (text.substr(*begin, *end - *begin) != replacements[i].original) return std::nullopt;
    spans.push_back({*begin, *end, replacements[i].placeholder});
  }
  std::sort(spans.begin(), spans.end(), [](const ByteSpan& a, const ByteSpan& b) { return a.begin < b.begin; });
  for (std::size_t i = 1; i < spans.size(); ++i) {
    // Touching spans, where one begins exactly at the previous end, are allowed.
    if (spans[i].begin < spans[i - 1].end) return std::nullopt;
  }
  return spans;
}

std::vector<SurfaceReplacement> surfaces_of(const std::vector<Replacement>& replacements) {
  std::vector<SurfaceReplacement> out;
  std::set<std::string> seen;
  for (const Replacement& r : replacements) {
    // An empty original would match anywhere; for a surface listed twice the first placeholder
    // wins.
    if (r.original.empty() || !seen.insert(r.original).second) continue;
    out.push_back({r.original, r.placeholder});
  }
  // stable_sort keeps first-seen order among surfaces of equal length.
  std::stable_sort(out.begin(), out.end(), [](const SurfaceReplacement& a, const SurfaceReplacement& b) {
    return a.surface.size() > b.surface.size();
  });
  return out;
}

std::vector<ByteSpan> find_surfaces(std::string_view text, const std::vector<SurfaceReplacement>& surfaces) {
  std::vector<ByteSpan> found;
  for (const SurfaceReplacement& s : surfaces) {
    if (s.surface.empty()) continue;
    // The search restarts one byte after each hit, so overlapping occurrences are all collected
    // for earliest_longest to choose from.
    for (std::size_t at = text.find(s.surface); at != std::string_view::npos; at = text.find(s.surface, at + 1)) {
      const std::size_t end = at + s.surface.size();
      if (!is_boundary(text, at) || !is_boundary(text, end)) continue;
      if (!surfaces::stands_apart(text, at, end)) continue;
      found.push_back({at, end, s.placeholder});
    }
  }
  return earliest_longest(std::move(found));
}

std::vector<ByteSpan> earliest_longest(std::vector<ByteSpan> spans) {
  std::sort(spans.begin(), spans.end(), [](const ByteSpan& a, const ByteSpan& b) {
    // At equal begins the longer span sorts first and is kept: from [0,5), [0,3), [4,8) only [0,5)
    // stays, since both others begin before 5.
    return a.begin != b.begin ? a.begin < b.begin : a.end > b.end;
  });
  std::vector<ByteSpan> kept;
  for (ByteSpan& span : spans) {
    if (!kept.empty() && span.begin < kept.back().end) continue;
    kept.push_back(std::move(span));
  }
  return kept;
}

std::string apply_spans(std::string_view text, const std::vector<ByteSpan>& spans) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (const ByteSpan& span : spans) {
    // at never exceeds span.begin as long as the spans are ordered and non-overlapping.
    out.append(text.substr(at, span.begin - at));
    out += span.placeholder;
    at = span.end;
  }
  // With no spans this copies the whole text.
  out.append(text.substr(at));
  return out;
}

}  // namespace veskor::backend::exporting
