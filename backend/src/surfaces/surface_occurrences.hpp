#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Where a finding's surface stands again in a document's text, under the
// folding the mapping keys its entities by (white-space runs as one space,
// lower case).
namespace veskor::backend::surfaces {

// One place of a surface in the text: UTF-16 code units as the web page
// counts, and bytes of the UTF-8 text; end exclusive.
struct SurfaceOccurrence {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t byte_start = 0;
  std::size_t byte_end = 0;
};

// Folds a text once and then finds surfaces in it. A surface is found where
// the folded text holds its folded form standing apart from its neighbours
// (surfaces/surface_edges.hpp: a letter at an end runs on only into a letter).
// Places never overlap and come in text order (leftmost first). Text that is
// not valid UTF-8 is folded byte by byte (ASCII case only).
class SurfaceOccurrences {
 public:
  explicit SurfaceOccurrences(std::string_view text);

  std::vector<SurfaceOccurrence> find(std::string_view surface) const;

 private:
  // Where a folded byte came from: the character (or white-space run) of the
  // text it stands for.
  struct Origin {
    std::size_t byte_start;
    std::size_t byte_end;
    std::size_t unit_start;
    std::size_t unit_end;
    bool first;  // the first folded byte of its character
    bool last;   // the last one
  };

  // Whether the bytes [begin, end) of the text stand apart from their neighbours.
  bool stands_apart(std::size_t begin, std::size_t end) const;

  std::string_view text_;
  bool valid_ = true;
  std::string folded_;
  std::vector<Origin> origins_;  // one per byte of `folded_`
};

// The folded form a surface is searched under; empty when nothing is left.
std::string fold_surface(std::string_view surface);

}  // namespace veskor::backend::surfaces
