#include "surfaces/surface_occurrences.hpp"

#include <glib.h>

#include "surfaces/js_space.hpp"
#include "surfaces/surface_edges.hpp"

namespace veskor::backend::surfaces {
namespace {

// Calls `visit(folded piece, byte start, byte end, is space)` for every
// character of `text` in order; a character lower-cases on its own (the
// mapping's folding does the same for every text that is not
// context-dependent).
template <typename Visit>
void fold_each(std::string_view text, bool valid, Visit visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!valid) {
      const char lowered = g_ascii_tolower(text[i]);
      visit(std::string(1, lowered), i, i + 1, g_ascii_isspace(text[i]) != 0);
      ++i;
      continue;
    }
    const char* here = text.data() + i;
    const std::size_t length = static_cast<std::size_t>(g_utf8_next_char(here) - here);
    const gunichar c = g_utf8_get_char(here);
    if (is_js_space(c)) {
      visit(std::string(" "), i, i + length, true);
    } else if (c < 0x80 && c != 'I') {
      // ASCII lower-cases alike in every locale, but for the "I" of the
      // Turkic ones: no call into the locale's rules for the bulk of a text.
      visit(std::string(1, g_ascii_tolower(*here)), i, i + 1, false);
    } else {
      gchar* lowered = g_utf8_strdown(here, static_cast<gssize>(length));
      visit(std::string(lowered), i, i + length, false);
      g_free(lowered);
    }
    i += length;
  }
}

bool is_valid(std::string_view text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr) != 0;
}

// A byte of text that is not valid UTF-8, as a character: ASCII only.
char32_t ascii_or_none(char byte) { return static_cast<unsigned char>(byte) < 0x80 ? static_cast<char32_t>(byte) : 0; }

}  // namespace

std::string fold_surface(std::string_view surface) {
  std::string folded;
  bool pending_space = false;
  fold_each(surface, is_valid(surface), [&](const std::string& piece, std::size_t, std::size_t, bool space) {
    if (space) {
      pending_space = !folded.empty();
      return;
    }
    if (pending_space) folded.push_back(' ');
    pending_space = false;
    folded += piece;
  });
  return folded;
}

SurfaceOccurrences::SurfaceOccurrences(std::string_view text) : text_(text), valid_(is_valid(text)) {
  folded_.reserve(text.size());
  origins_.reserve(text.size());
  std::size_t units = 0;
  fold_each(text, valid_, [&](const std::string& piece, std::size_t begin, std::size_t end, bool space) {
    const std::size_t unit_end = units + (valid_ && end - begin == 4 ? 2 : 1);
    if (space && !folded_.empty() && folded_.back() == ' ' && !origins_.empty() &&
        origins_.back().byte_end == begin) {
      // A run of white space folds into its first space, which stands for the run.
      origins_.back().byte_end = end;
      origins_.back().unit_end = unit_end;
    } else {
      for (std::size_t k = 0; k < piece.size(); ++k) {
        origins_.push_back(Origin{begin, end, units, unit_end, k == 0, k + 1 == piece.size()});
      }
      folded_ += piece;
    }
    units = unit_end;
  });
}

bool SurfaceOccurrences::stands_apart(std::size_t begin, std::size_t end) const {
  if (valid_) return surfaces::stands_apart(text_, begin, end);
  const char32_t before = begin > 0 ? ascii_or_none(text_[begin - 1]) : 0;
  const char32_t after = end < text_.size() ? ascii_or_none(text_[end]) : 0;
  return !glued(ascii_or_none(text_[begin]), before) && !glued(ascii_or_none(text_[end - 1]), after);
}

std::vector<SurfaceOccurrence> SurfaceOccurrences::find(std::string_view surface) const {
  std::vector<SurfaceOccurrence> found;
  const std::string key = fold_surface(surface);
  if (key.empty()) return found;
  std::size_t from = 0;
  while (from < folded_.size()) {
    const std::size_t at = folded_.find(key, from);
    if (at == std::string::npos) break;
    const std::size_t last = at + key.size() - 1;
    const Origin& head = origins_[at];
    const Origin& tail = origins_[last];
    const bool whole_chars = head.first && tail.last;
    if (whole_chars && stands_apart(head.byte_start, tail.byte_end)) {
      found.push_back(SurfaceOccurrence{head.unit_start, tail.unit_end, head.byte_start, tail.byte_end});
      from = at + key.size();
    } else {
      from = at + 1;
    }
  }
  return found;
}

}  // namespace veskor::backend::surfaces
