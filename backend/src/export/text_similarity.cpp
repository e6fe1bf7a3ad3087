// Compares an exported file's text, read back, with the text it was made from.
#include "export/text_similarity.hpp"

#include <glib.h>

#include <algorithm>
#include <unordered_map>

namespace veskor::backend::exporting {
namespace {

// Characters by count, white space left out; text compared in NFKC so that
// a ligature read back ("ﬁ") counts as the letters it joins.
std::unordered_map<gunichar, long> character_counts(std::string_view text, std::size_t& total) {
  std::unordered_map<gunichar, long> counts;
  total = 0;
  gchar* normal = g_utf8_normalize(text.data(), static_cast<gssize>(text.size()), G_NORMALIZE_NFKC);
  if (!normal) return counts;
  for (const gchar* p = normal; *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_isspace(c)) continue;
    ++counts[c];
    ++total;
  }
  g_free(normal);
  return counts;
}

}  // namespace

double text_similarity(std::string_view a, std::string_view b) {
  std::size_t total_a = 0;
  std::size_t total_b = 0;
  const auto counts_a = character_counts(a, total_a);
  auto counts_b = character_counts(b, total_b);
  const std::size_t longer = std::max(total_a, total_b);
  if (longer == 0) return 1.0;
  std::size_t common = 0;
  for (const auto& [c, n] : counts_a) {
    const auto it = counts_b.find(c);
    if (it != counts_b.end()) common += static_cast<std::size_t>(std::min(n, it->second));
  }
  return static_cast<double>(common) / static_cast<double>(longer);
}

}  // namespace veskor::backend::exporting
