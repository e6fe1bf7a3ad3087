#include "export/value_matcher.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

#include "export/character_classes.hpp"
#include "export/text_decoding.hpp"
#include "export/utf8_reading.hpp"
#include "export/value_folding.hpp"
#include "surfaces/surface_edges.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr char32_t kMask = kPlaceholderMark;
constexpr std::size_t kChunk = 1024 * 1024;
constexpr std::size_t kOverlap = 8192;

enum class Kind : std::uint8_t { Plain, Space, Separator, Dropped, Placeholder };

// One character of a text (a byte that is not valid UTF-8 reads as Latin-1),
// or one placeholder.
struct Unit {
  std::size_t begin = 0;
  std::size_t end = 0;
  char32_t c = 0;
  Kind kind = Kind::Plain;
};

bool is_separator(char32_t c) { return c == '_' || c == '-' || c == '.' || c == 0x2010 || c == 0x2011; }

bool in_run_script(char32_t c) {
  switch (g_unichar_get_script(c)) {
    case G_UNICODE_SCRIPT_HAN:
    case G_UNICODE_SCRIPT_HIRAGANA:
    case G_UNICODE_SCRIPT_KATAKANA:
    case G_UNICODE_SCRIPT_THAI:
    case G_UNICODE_SCRIPT_LAO:
    case G_UNICODE_SCRIPT_KHMER:
    case G_UNICODE_SCRIPT_MYANMAR: return true;
    default: return false;
  }
}

bool is_ascii_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_ascii_letter(char c) { return is_ascii_lower(g_ascii_tolower(c)); }

// The length of a placeholder ("[PERSON_1]", any case) starting at `at`, or 0.
std::size_t placeholder_at(std::string_view text, std::size_t at) {
  if (text[at] != '[' || at + 1 >= text.size() || !is_ascii_letter(text[at + 1])) return 0;
  std::size_t i = at + 2;
  while (i < text.size() && (is_ascii_letter(text[i]) || text[i] == '_')) ++i;
  std::size_t digits = i;
  while (digits < text.size() && g_ascii_isdigit(text[digits])) ++digits;
  if (digits == i || text[i - 1] != '_' || digits >= text.size() || text[digits] != ']') return 0;
  return digits + 1 - at;
}

std::vector<Unit> units_of(std::string_view text) {
  std::vector<Unit> units;
  units.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '[') {
      if (const std::size_t length = placeholder_at(text, i)) {
        units.push_back({i, i + length, kMask, Kind::Placeholder});
        i += length;
        continue;
      }
    }
    const Utf8Character read = utf8_character_at(text, i);
    const char32_t c = read.c;
    const std::size_t length = read.length;
    Kind kind = Kind::Plain;
    if (c == 0x00AD) kind = Kind::Dropped;
    else if (is_space(c)) kind = Kind::Space;
    else if (is_separator(c)) kind = Kind::Separator;
    units.push_back({i, i + length, c, kind});
    i += length;
  }
  // A point between digits is a decimal point, not a separator ("1.00" is not "100").
  for (std::size_t u = 1; u + 1 < units.size(); ++u) {
    if (units[u].c == '.' && g_unichar_isdigit(units[u - 1].c) && g_unichar_isdigit(units[u + 1].c)) units[u].kind = Kind::Plain;
  }
  return units;
}

// A folded view of a text: its bytes, and for each byte the unit it came from.
struct View {
  std::string text;
  std::vector<std::uint32_t> owner;
  std::vector<bool> gap_before;  // joined view: a space or separator was taken out before the unit

  void add(const std::string& piece, std::size_t unit) {
    text += piece;
    owner.insert(owner.end(), piece.size(), static_cast<std::uint32_t>(unit));
  }
  bool whole(std::size_t begin, std::size_t end) const {
    return (begin == 0 || owner[begin - 1] != owner[begin]) && (end == text.size() || owner[end] != owner[end - 1]);
  }
};

// The word view: white space runs as one space, nothing dropped but soft hyphens.
View word_view(const std::vector<Unit>& units, Folder& fold) {
  View view;
  view.text.reserve(units.size());
  view.owner.reserve(units.size());
  for (std::size_t u = 0; u < units.size(); ++u) {
    switch (units[u].kind) {
      case Kind::Dropped: break;
      case Kind::Space:
        if (!view.text.empty() && view.text.back() != ' ') view.add(" ", u);
        break;
      default: view.add(fold(units[u].c), u);
    }
  }
  return view;
}

// The joined view: spaces and separators taken out.
View joined_view(const std::vector<Unit>& units, Folder& fold, std::vector<bool>& gap_of_unit) {
  View view;
  view.text.reserve(units.size());
  view.owner.reserve(units.size());
  gap_of_unit.assign(units.size(), false);
  bool gap = false;
  for (std::size_t u = 0; u < units.size(); ++u) {
    const Kind kind = units[u].kind;
    if (kind == Kind::Space || kind == Kind::Separator) {
      gap = true;
    } else if (kind != Kind::Dropped) {
      gap_of_unit[u] = gap;
      gap = false;
      view.add(fold(units[u].c), u);
    }
  }
  return view;
}

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// A raw place of a value in the joined view, with whether each of its ends
// meets a boundary of its own.
struct JoinedHit {
  std::size_t first_unit, last_unit;  // units of the text
  std::size_t begin, end;             // bytes of the joined view
  bool head_ok, tail_ok;
  std::size_t key;
};

// The characters around a unit in the text, skipping what is dropped.
char32_t before(const std::vector<Unit>& units, std::size_t u) {
  while (u > 0) {
    --u;
    if (units[u].kind != Kind::Dropped) return units[u].c;
  }
  return 0;
}
char32_t after(const std::vector<Unit>& units, std::size_t u) {
  for (++u; u < units.size(); ++u) {
    if (units[u].kind != Kind::Dropped) return units[u].c;
  }
  return 0;
}

bool case_break(char32_t previous, char32_t next) { return g_unichar_islower(previous) && g_unichar_isupper(next); }

}  // namespace

ValueMatcher::ValueMatcher(const std::vector<SurfaceReplacement>& values) {
  for (const SurfaceReplacement& value : values) add(value.surface, value.placeholder);
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.word.size() > b.word.size(); });
  index_forms();
}

ValueMatcher::ValueMatcher(const std::vector<std::string>& values) {
  for (const std::string& value : values) add(value, {});
  std::stable_sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.word.size() > b.word.size(); });
  index_forms();
}

void ValueMatcher::index_forms() {
  std::vector<std::string> forms;
  forms.reserve(keys_.size() * 2);
  for (const Key& key : keys_) {
    for (const std::string* form : {&key.spaced, &key.quick}) {
      if (form->empty()) any_text_may_hold_ = true;
      else forms.push_back(*form);
    }
  }
  forms_ = PatternSet(forms);
}

void ValueMatcher::add(std::string_view value, std::string placeholder) {
  const std::vector<Unit> units = units_of(value);
  Folder fold;
  Key key;
  key.word = trimmed(word_view(units, fold).text);
  std::vector<bool> gaps;
  key.joined = joined_view(units, fold, gaps).text;
  for (const Unit& unit : units) {
    if (unit.kind == Kind::Plain && g_unichar_isalnum(unit.c)) ++key.length;
  }
  if (key.word.empty() || key.length == 0) return;
  for (const Key& known : keys_) {
    if (known.word == key.word) return;
  }
  for (const Unit& unit : units) {
    if (unit.kind == Kind::Plain && in_run_script(unit.c)) key.run_script = true;
  }
  key.quick = quick_form(key.joined);
  key.spaced = quick_form(key.word);
  key.placeholder = std::move(placeholder);
  keys_.push_back(std::move(key));
}

std::vector<ByteSpan> ValueMatcher::find(std::string_view text) const {
  std::vector<ByteSpan> found;
  if (keys_.empty() || text.empty() || !could_hold(text)) return found;
  const std::vector<Unit> units = units_of(text);
  Folder fold;
  const View words = word_view(units, fold);
  std::vector<bool> gap;
  const View joined = joined_view(units, fold, gap);

  // Whether an end of a value (its outer character `edge`) meets `neighbour`
  // as a word does, or inside a run of a script written without spaces.
  auto apart = [&](const Key& key, char32_t edge, char32_t neighbour) {
    if (!surfaces::glued(edge, neighbour)) return true;
    return key.run_script && key.length >= kMinRunLength && in_run_script(edge) && in_run_script(neighbour);
  };

  for (const Key& key : keys_) {
    for (std::size_t at = words.text.find(key.word); at != std::string::npos; at = words.text.find(key.word, at + 1)) {
      const std::size_t end = at + key.word.size();
      if (!words.whole(at, end)) continue;
      const std::size_t first = words.owner[at], last = words.owner[end - 1];
      if (!apart(key, units[first].c, before(units, first)) || !apart(key, units[last].c, after(units, last))) continue;
      found.push_back({units[first].begin, units[last].end, key.placeholder});
    }
  }

  // Joined: inside one token (white space ends it: "give us a small" holds
  // no "USA"), each end meets a boundary, or another value found joined.
  std::vector<std::size_t> spaces_before(units.size() + 1, 0);
  for (std::size_t u = 0; u < units.size(); ++u) spaces_before[u + 1] = spaces_before[u] + (units[u].kind == Kind::Space);
  std::vector<JoinedHit> hits;
  for (std::size_t k = 0; k < keys_.size(); ++k) {
    const Key& key = keys_[k];
    if (key.length < kMinJoinedLength || key.joined.empty()) continue;
    for (std::size_t at = joined.text.find(key.joined); at != std::string::npos;
         at = joined.text.find(key.joined, at + 1)) {
      const std::size_t end = at + key.joined.size();
      if (!joined.whole(at, end)) continue;
      const std::size_t first = joined.owner[at], last = joined.owner[end - 1];
      if (spaces_before[last + 1] != spaces_before[first]) continue;
      const bool head = at == 0 || gap[first] ||
                        case_break(units[joined.owner[at - 1]].c, units[first].c) ||
                        apart(key, units[first].c, units[joined.owner[at - 1]].c);
      const bool tail = end == joined.text.size() || gap[joined.owner[end]] ||
                        case_break(units[last].c, units[joined.owner[end]].c) ||
                        apart(key, units[last].c, units[joined.owner[end]].c);
      hits.push_back({first, last, at, end, head, tail, k});
    }
  }
  // A hit stands when a chain of hits, each ending where the next begins,
  // leads from a boundary before it to one after it.
  std::vector<bool> from_left(hits.size()), to_right(hits.size());
  std::vector<std::size_t> order(hits.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return hits[a].begin < hits[b].begin; });
  std::set<std::size_t> reached_ends;
  for (const std::size_t i : order) {
    from_left[i] = hits[i].head_ok || reached_ends.count(hits[i].begin) > 0;
    if (from_left[i]) reached_ends.insert(hits[i].end);
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return hits[a].end > hits[b].end; });
  std::set<std::size_t> reached_begins;
  for (const std::size_t i : order) {
    to_right[i] = hits[i].tail_ok || reached_begins.count(hits[i].end) > 0;
    if (to_right[i]) reached_begins.insert(hits[i].begin);
  }
  std::vector<JoinedHit> standing;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (from_left[i] && to_right[i]) standing.push_back(hits[i]);
  }
  hits = std::move(standing);
  // Where a value stands as a word, the words are replaced each on its own
  // ("Anna_Zimtschnecke" keeps its "_"); joined only where no word was found.
  std::vector<std::pair<std::size_t, std::size_t>> words_found;  // by begin, with the furthest end so far
  for (const ByteSpan& span : found) words_found.emplace_back(span.begin, span.end);
  std::sort(words_found.begin(), words_found.end());
  for (std::size_t i = 1; i < words_found.size(); ++i) {
    words_found[i].second = std::max(words_found[i].second, words_found[i - 1].second);
  }
  for (const JoinedHit& hit : hits) {
    const std::size_t begin = units[hit.first_unit].begin, end = units[hit.last_unit].end;
    // The words that begin before this ends: does one reach past its begin?
    const auto after = std::lower_bound(words_found.begin(), words_found.end(), std::pair<std::size_t, std::size_t>{end, 0});
    const bool overlaps = after != words_found.begin() && std::prev(after)->second > begin;
    if (!overlaps) found.push_back({begin, end, keys_[hit.key].placeholder});
  }
  return earliest_longest(std::move(found));
}

bool ValueMatcher::could_hold(std::string_view text) const {
  if (any_text_may_hold_) return true;
  PatternSet::State state = PatternSet::kStart;
  const bool read_through = each_quick_byte(text, [&](char c, std::size_t) {
    state = forms_.next(state, static_cast<unsigned char>(c));
    return !forms_.ends_here(state);
  });
  return !read_through;
}

std::optional<std::vector<std::size_t>> ValueMatcher::candidate_places(std::string_view text) const {
  // Where every text may hold a value, every place is one: the text is
  // searched whole.
  if (text.size() > UINT32_MAX || any_text_may_hold_) return std::nullopt;
  std::vector<std::size_t> places;
  // Nearly every text holds no value: one reading tells, without places.
  if (!could_hold(text)) return places;
  std::vector<std::uint32_t> at;
  const std::string quick = text_quick_form(text, at);
  forms_.each_place(quick, [&](std::size_t p) { places.push_back(at[p]); });
  std::sort(places.begin(), places.end());
  return places;
}

bool ValueMatcher::found_as_written(std::string_view text) const {
  // Where the quick look places every value the text may hold, only the
  // stretches around those places are searched: each holds a value that
  // stands there whole, with its neighbours.
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  if (const auto places = candidate_places(text)) {
    if (places->empty()) return false;
    std::size_t covered = 0;
    for (const std::size_t place : *places) {
      const std::size_t from = place > kOverlap ? place - kOverlap : 0;
      const std::size_t to = std::min(text.size(), place + kOverlap);
      if (!ranges.empty() && from <= ranges.back().second) {
        covered += to - ranges.back().second;
        ranges.back().second = to;
      } else {
        covered += to - from;
        ranges.emplace_back(from, to);
      }
    }
    if (covered * 2 > text.size()) ranges.clear();
  } else if (!could_hold(text)) {
    return false;
  }
  if (ranges.empty()) ranges.emplace_back(0, text.size());
  // Piece by piece, each overlapping the next: a value is found whole in
  // one of them, away from its cut ends, where its neighbours are known.
  constexpr std::size_t kMargin = 64;
  auto lead = [&](std::size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    return at;
  };
  for (const auto& [begin, end] : ranges) {
    for (std::size_t start = begin; start < end; start += kChunk) {
      const std::size_t from = lead(start);
      const std::size_t to = std::min(end, lead(std::min(end, start + kChunk + kOverlap)));
      for (const ByteSpan& span : find(text.substr(from, to - from))) {
        const bool clear_head = from == 0 || span.begin >= kMargin;
        const bool clear_tail = to == text.size() || span.end + kMargin <= to - from;
        if (clear_head && clear_tail) return true;
      }
      if (to == end) break;
    }
  }
  return false;
}

bool ValueMatcher::found_in(std::string_view text) const {
  if (keys_.empty()) return false;
  if (found_as_written(text)) return true;
  for (const std::string& form : decoded_forms(text)) {
    if (found_as_written(form)) return true;
  }
  return false;
}

}  // namespace veskor::backend::exporting
