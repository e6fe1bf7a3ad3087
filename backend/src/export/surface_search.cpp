/*
 * Puts text into one comparable form and counts where a surface stands as a whole word. searchable
 * reads invalid UTF-8 as Latin-1, folds compatibility forms while keeping symbols, folds case,
 * drops soft hyphens and collapses white space. Both arguments of count_whole_words are meant to
 * be searchable forms.
 */
#include "export/surface_search.hpp"

#include <glib.h>

#include <memory>

#include "export/character_classes.hpp"
#include "surfaces/surface_edges.hpp"

namespace veskor::backend::exporting {
namespace {

struct GFree {
  void operator()(gchar* p) const { g_free(p); }
};
using GText = std::unique_ptr<gchar, GFree>;

// NFKC, but symbols stay as they are: "™" would become the letters "TM" and
// glue to the name it follows.
std::string compatibility_folded(const std::string& valid) {
  std::string out;
  std::string run;
  // Folds a whole run at once, so characters that combine with each other are normalized together.
  auto fold_run = [&] {
    if (run.empty()) return;
    GText normal(g_utf8_normalize(run.data(), static_cast<gssize>(run.size()), G_NORMALIZE_NFKC));
    // A run that fails to normalize is dropped.
    if (normal) out += normal.get();
    run.clear();
  };
  for (const gchar* p = valid.c_str(); *p; p = g_utf8_next_char(p)) {
    const std::string_view character(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    if (is_symbol(g_utf8_get_char(p))) {
      fold_run();
      out += character;
    } else {
      run += character;
    }
  }
  fold_run();
  return out;
}

}  // namespace

std::string searchable(std::string_view text) {
  std::string valid(text);
  if (!g_utf8_validate(valid.data(), static_cast<gssize>(valid.size()), nullptr)) {
    GText converted(g_convert(valid.data(), static_cast<gssize>(valid.size()), "UTF-8", "ISO-8859-1", nullptr,
                              nullptr, nullptr));
    // Text that does not convert from Latin-1 either becomes empty.
    valid = converted ? converted.get() : "";
  }
  const std::string normal = compatibility_folded(valid);
  GText folded(g_utf8_casefold(normal.c_str(), -1));
  std::string out;
  bool space = false;
  for (const gchar* p = folded.get(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (c == 0x00AD) continue;
    if (is_space(c)) {
      space = true;
      continue;
    }
    // Writes a space only before a following character, so leading and trailing white space
    // vanish: "  a \t b " becomes "a b".
    if (space && !out.empty()) out += ' ';
    space = false;
    out.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
  }
  return out;
}

std::size_t count_whole_words(std::string_view text, std::string_view surface) {
  if (surface.empty()) return 0;
  std::size_t count = 0;
  // Each search starts one byte after the last match, so overlapping matches are counted too.
  for (std::size_t at = text.find(surface); at != std::string_view::npos; at = text.find(surface, at + 1)) {
    if (!surfaces::stands_apart(text, at, at + surface.size())) continue;
    ++count;
  }
  return count;
}

}  // namespace veskor::backend::exporting
