/*
 * Rewrites a Content-Security-Policy string so that it admits the given script and style hashes.
 * The policy is split into named directives, and the hashes are appended to script-src and
 * style-src, creating either directive when it is missing. The directives are then joined back
 * into one header value.
 */
#include "velta/csp.hpp"

#include <algorithm>
#include <vector>

namespace velta {
namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_space(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_space(text[i])) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

// Directives are separated by ";" and words by whitespace, and the first word names the directive.
// Empty pieces are dropped, so "a x;; b y" yields two directives.
std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  while (true) {
    const std::size_t end = policy.find(';');
    std::vector<std::string> words = split_words(policy.substr(0, end));
    if (!words.empty()) {
      Directive d{std::move(words.front()), {}};
      d.sources.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
      directives.push_back(std::move(d));
    }
    if (end == std::string_view::npos) break;
    policy.remove_prefix(end + 1);
  }
  return directives;
}

// The comparison is ASCII case-insensitive and the lengths must match, so "Script-Src" equals
// "script-src".
bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Nothing changes when no hash has this kind. Otherwise the first directive with that name gets
// 'self', unless it already holds exactly that spelling, followed by every hash of the kind in
// input order. Adding 'self' keeps the page's own origin allowed in a directive that did not exist
// before.
void add_hashes(std::vector<Directive>& directives, std::string_view name, CspHashKind kind,
                std::span<const CspHashSource> hashes) {
  const bool any = std::any_of(hashes.begin(), hashes.end(), [&](const CspHashSource& h) { return h.kind == kind; });
  if (!any) return;
  auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return same_name(d.name, name); });
  if (it == directives.end()) it = directives.insert(directives.end(), Directive{std::string(name), {}});
  if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
    it->sources.emplace_back("'self'");
  }
  for (const CspHashSource& h : hashes) {
    if (h.kind == kind) it->sources.emplace_back(h.source);
  }
}

}  // namespace

// Example: policy "default-src 'self'" with one Script hash 'sha256-X' yields "default-src 'self';
// script-src 'self' 'sha256-X'". Words are rejoined with single spaces.
std::string build_csp_header(std::string_view policy, std::span<const CspHashSource> hashes) {
  std::vector<Directive> directives = parse_policy(policy);
  add_hashes(directives, "script-src", CspHashKind::Script, hashes);
  add_hashes(directives, "style-src", CspHashKind::Style, hashes);

  std::string header;
  for (const Directive& d : directives) {
    if (!header.empty()) header += "; ";
    header += d.name;
    for (const std::string& source : d.sources) {
      header += ' ';
      header += source;
    }
  }
  return header;
}

}  // namespace velta
