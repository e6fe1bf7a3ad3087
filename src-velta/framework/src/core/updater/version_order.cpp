// Semantic-versioning precedence of two parsed versions.
#include <charconv>
#include <string_view>

#include "velta/plugins/updater.hpp"

namespace velta {

namespace {

bool is_numeric(std::string_view id) {
  if (id.empty()) return false;
  for (char c : id)
    if (c < '0' || c > '9') return false;
  return true;
}

// Numeric identifiers compare by value (their text has no leading zero, so
// length first, then text), letters by ASCII; numeric ones are lower.
int compare_identifier(std::string_view a, std::string_view b) {
  const bool an = is_numeric(a), bn = is_numeric(b);
  if (an && bn) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  }
  if (an != bn) return an ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compare_pre_release(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  while (true) {
    const auto da = a.find('.'), db = b.find('.');
    if (int c = compare_identifier(a.substr(0, da), b.substr(0, db)); c != 0) return c;
    const bool a_done = da == std::string_view::npos, b_done = db == std::string_view::npos;
    if (a_done || b_done) return a_done == b_done ? 0 : (a_done ? -1 : 1);
    a = a.substr(da + 1);
    b = b.substr(db + 1);
  }
}

int three_way(unsigned a, unsigned b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

int compare_versions(const SemVer& a, const SemVer& b) {
  if (int c = three_way(a.major, b.major)) return c;
  if (int c = three_way(a.minor, b.minor)) return c;
  if (int c = three_way(a.patch, b.patch)) return c;
  return compare_pre_release(a.pre, b.pre);
}

}  // namespace velta
