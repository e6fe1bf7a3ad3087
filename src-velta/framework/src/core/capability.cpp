/*
 * Decides whether a command may run for a given window and page. Window labels are matched against
 * glob patterns using "*" and "?". Each grant pairs such patterns with either local pages or a
 * remote URL pattern. CapabilityTable keeps allow and deny grants per command name, and a matching
 * deny always overrides a matching allow.
 */
#include "velta/capability.hpp"

#include <algorithm>

namespace velta {
namespace {

// Splits UTF-8 text into its characters, so that "?" stands for one
// character, not one byte.
std::vector<std::string_view> characters(std::string_view s) {
  // Lead bytes 110xxxxx, 1110xxxx and 11110xxx start 2-, 3- and 4-byte characters. A stray
  // continuation or other byte counts as one character, and a sequence cut short by the end of the
  // text is clamped to what remains.
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    len = std::min(len, s.size() - i);
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

// Any "[" or "]" rejects the pattern, so only "*" and "?" carry meaning.
std::optional<WindowPattern> WindowPattern::compile(std::string_view pattern) {
  if (pattern.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  return WindowPattern(std::string(pattern));
}

// Matching is exact and case-sensitive. Example: for "a*b" against "axxb", "a" matches and the
// star is recorded at text position 1. "b" then fails against "x" twice, retrying from positions 2
// and 3. Finally "b" matches and the pattern is used up.
bool WindowPattern::matches(std::string_view label) const {
  const auto pattern = characters(pattern_);
  const auto text = characters(label);
  // Greedy matching that backtracks to the last "*" seen.
  std::size_t p = 0, t = 0, star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == "*") {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == "*") ++p;
  // Once the text is used up, only trailing stars may remain, so "main*" matches "main".
  return p == pattern.size();
}

CommandGrant CommandGrant::local(std::vector<WindowPattern> windows) { return {nullptr, std::move(windows)}; }

CommandGrant CommandGrant::remote(std::shared_ptr<const UrlPattern> url, std::vector<WindowPattern> windows) {
  return {std::move(url), std::move(windows)};
}

// A grant with no window patterns never applies. A grant with no remote URL serves local pages
// only. A remote grant serves only non-local pages whose URL matches, so a null page_url rules it
// out.
bool CommandGrant::applies(std::string_view window_label, bool page_is_local, const Url* page_url) const {
  bool window_matches = false;
  for (const auto& w : windows) window_matches = window_matches || w.matches(window_label);
  if (!window_matches) return false;
  if (!remote_url) return page_is_local;
  return !page_is_local && page_url && remote_url->matches(*page_url);
}

void CapabilityTable::allow(std::string command, CommandGrant grant) {
  allowed_[std::move(command)].push_back(std::move(grant));
}

void CapabilityTable::deny(std::string command, CommandGrant grant) {
  denied_[std::move(command)].push_back(std::move(grant));
}

bool CapabilityTable::any_applies(const Grants& grants, std::string_view command, std::string_view window_label,
                                  bool page_is_local, const Url* page_url) {
  const auto it = grants.find(command);
  if (it == grants.end()) return false;
  for (const auto& grant : it->second) {
    if (grant.applies(window_label, page_is_local, page_url)) return true;
  }
  return false;
}

// A command with no grants at all is refused.
bool CapabilityTable::allows(std::string_view command, std::string_view window_label, bool page_is_local,
                             const Url* page_url) const {
  return !any_applies(denied_, command, window_label, page_is_local, page_url) &&
         any_applies(allowed_, command, window_label, page_is_local, page_url);
}

// An address that fails to parse gives a null URL, which rules out remote grants while local ones
// still count.
bool CapabilityTable::allows(std::string_view command, std::string_view window_label, bool page_is_local,
                             std::string_view page_url) const {
  const auto url = Url::parse(page_url);
  return allows(command, window_label, page_is_local, url ? &*url : nullptr);
}

}  // namespace velta
