/*
 * Renames bookmark names that hold a person's surface. Spans are sought twice: once in the name as
 * it stands, and once in the name broken at its case changes, with those spans mapped back onto
 * the name. BookmarkNames keeps one answer per name key and a set of keys already written. It
 * numbers a replaced name until its key is free, so reserve must see every kept name first.
 */
#include "export/bookmark_names.hpp"

#include <glib.h>

#include <memory>
#include <utility>

#include "export/link_targets.hpp"
#include "surfaces/person_words.hpp"

namespace veskor::backend::exporting {
namespace {

bool valid_utf8(std::string_view text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

// The first `max_chars` characters of the text (all of it for 0).
std::string cut(std::string text, std::size_t max_chars) {
  if (max_chars == 0) return text;
  // Text that is not valid UTF-8 cannot be counted in characters, so it is cut by bytes.
  if (!valid_utf8(text)) {
    if (text.size() > max_chars) text.resize(max_chars);
    return text;
  }
  if (static_cast<std::size_t>(g_utf8_strlen(text.c_str(), -1)) <= max_chars) return text;
  const char* end = g_utf8_offset_to_pointer(text.c_str(), static_cast<glong>(max_chars));
  text.resize(static_cast<std::size_t>(end - text.c_str()));
  return text;
}

// Spans found in the text broken at its case changes, as spans of the text.
std::vector<ByteSpan> spans_across_case_breaks(std::string_view name, const std::vector<SurfaceReplacement>& surfaces) {
  const std::vector<std::size_t> breaks = surfaces::case_breaks(name);
  if (breaks.empty()) return {};
  // The k-th inserted space stands at breaks[k] + k of the broken text.
  auto original_offset = [&](std::size_t at) {
    // With breaks {4} for "AnnaZimt", the broken text is "Anna Zimt". A span at 5–9 counts one
    // inserted space before it and maps back to 4–8; an end at 4 counts none and stays 4.
    std::size_t inserted = 0;
    while (inserted < breaks.size() && breaks[inserted] + inserted < at) ++inserted;
    return at - inserted;
  };
  std::vector<ByteSpan> spans = find_in_link_target(surfaces::broken_at_case_changes(name), surfaces);
  for (ByteSpan& span : spans) {
    span.begin = original_offset(span.begin);
    span.end = original_offset(span.end);
  }
  return spans;
}

}  // namespace

std::string bare_placeholder(std::string_view placeholder) {
  std::string out;
  // Escapes are undone first, then letters, digits and underscores are kept, spaces become
  // underscores and everything else is dropped, so "[PERSON 1]" gives "PERSON_1".
  for (const char c : unescaped(std::string(placeholder))) {
    if (g_ascii_isalnum(c) || c == '_') out += c;
    else if (g_ascii_isspace(c)) out += '_';
  }
  return out;
}

std::vector<ByteSpan> find_in_bookmark_name(std::string_view name, const std::vector<SurfaceReplacement>& surfaces) {
  std::vector<ByteSpan> spans = find_in_link_target(name, surfaces);
  for (ByteSpan& span : spans_across_case_breaks(name, surfaces)) spans.push_back(std::move(span));
  // Spans from the two searches may cover the same words; earliest_longest settles them before the
  // placeholders are made bare.
  spans = earliest_longest(std::move(spans));
  for (ByteSpan& span : spans) span.placeholder = bare_placeholder(span.placeholder);
  return spans;
}

std::string searchable_bookmark_name(std::string_view name) {
  const std::string plain = unescaped(std::string(name));
  return std::string(name) + "\n" + plain + "\n" + surfaces::broken_at_case_changes(plain) + "\n";
}

BookmarkNames::BookmarkNames(std::vector<SurfaceReplacement> surfaces, BookmarkNameRules rules)
    : surfaces_(std::move(surfaces)), rules_(rules) {}

std::string BookmarkNames::key(std::string_view name) const {
  // Formats that compare with case use the name itself as the key. Otherwise the key is case
  // folded, with ASCII lowering when the name is not valid UTF-8.
  if (rules_.case_sensitive) return std::string(name);
  if (!valid_utf8(name)) {
    std::string folded(name);
    for (char& c : folded) c = g_ascii_tolower(c);
    return folded;
  }
  std::unique_ptr<gchar, decltype(&g_free)> folded(g_utf8_casefold(name.data(), static_cast<gssize>(name.size())),
                                                   &g_free);
  return folded.get();
}

void BookmarkNames::reserve(std::string_view name) {
  // Only a name holding no surface is reserved; a name that holds one will be renamed, so its old
  // form need not stay free.
  if (find_in_bookmark_name(name, surfaces_).empty()) taken_.insert(key(name));
}

std::string BookmarkNames::renamed(std::string_view name) {
  const std::string name_key = key(name);
  // The cache is keyed by the folded key, so under Word's rules "Anna" and "ANNA" get one answer.
  if (const auto known = renamed_.find(name_key); known != renamed_.end()) return known->second;
  const std::vector<ByteSpan> spans = find_in_bookmark_name(name, surfaces_);
  std::string written = spans.empty() ? std::string(name) : unique(apply_spans(name, spans));
  // An unchanged name claims its key, so no renamed name can take it later.
  if (spans.empty()) taken_.insert(name_key);
  renamed_.emplace(name_key, written);
  return written;
}

std::string BookmarkNames::unique(std::string candidate) {
  std::string written = cut(std::move(candidate), rules_.max_chars);
  const std::string base = written;
  // Each try cuts the original base again rather than the last try, so suffixes never pile up.
  for (int number = 2; taken_.count(key(written)); ++number) {
    const std::string suffix = "_" + std::to_string(number);
    // The room leaves space for the suffix. With 40 characters and "_2" the base is cut to 38; a
    // limit of 0 keeps any length, and a limit no larger than the suffix keeps one character.
    const std::size_t room = rules_.max_chars == 0 ? 0 : rules_.max_chars > suffix.size() ? rules_.max_chars - suffix.size() : 1;
    written = cut(base, room) + suffix;
  }
  // The chosen name's key is taken, so the next collision with it gets a higher number.
  taken_.insert(key(written));
  return written;
}

}  // namespace veskor::backend::exporting
