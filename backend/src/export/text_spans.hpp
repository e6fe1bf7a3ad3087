#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_types.hpp"

namespace veskor::backend::exporting {

// A span of UTF-8 text (byte offsets, end exclusive) and what takes its place.
struct ByteSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string placeholder;
};

// A surface and its placeholder, for replacing by search where no position is known.
struct SurfaceReplacement {
  std::string surface;
  std::string placeholder;
};

// The replacements as byte spans of `text`, in order. Nothing when the
// replacements do not fit the text: a span out of range or inside a
// character, spans overlapping, or a surface that differs from the text at
// its place.
std::optional<std::vector<ByteSpan>> byte_spans(std::string_view text, const std::vector<Replacement>& replacements);

// The distinct non-empty surfaces of the replacements, longest first.
std::vector<SurfaceReplacement> surfaces_of(const std::vector<Replacement>& replacements);

// Every occurrence of a surface that stands apart from its neighbours (a
// letter at an end of it runs on only into a letter, see
// surfaces/surface_edges.hpp), exact match, non-overlapping, earlier and then
// longer first.
std::vector<ByteSpan> find_surfaces(std::string_view text, const std::vector<SurfaceReplacement>& surfaces);

// The spans ordered by start, longer first at one start, without those that
// overlap a span kept before them.
std::vector<ByteSpan> earliest_longest(std::vector<ByteSpan> spans);

// The text with the spans (ordered, non-overlapping) replaced.
std::string apply_spans(std::string_view text, const std::vector<ByteSpan>& spans);

}  // namespace veskor::backend::exporting
