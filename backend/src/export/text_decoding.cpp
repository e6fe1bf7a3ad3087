#include "export/text_decoding.hpp"

#include <glib.h>

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "export/utf8_reading.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr std::size_t kMaxForms = 24;
// How far a tag may run before its '<' is read as a character.
constexpr std::size_t kMaxTagLength = 4096;

void append_utf8(std::string& out, char32_t c) {
  char buffer[8];
  const int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
  out.append(buffer, static_cast<std::size_t>(length));
}

int hex_value(char c) { return g_ascii_xdigit_value(c); }

bool hex_pair(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && hex_value(text[at]) >= 0 && hex_value(text[at + 1]) >= 0;
}

char32_t unit_at(std::string_view bytes, std::size_t i, Utf16Order order) {
  const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
  return order == Utf16Order::BigEndian ? static_cast<char32_t>(a << 8 | b) : static_cast<char32_t>(b << 8 | a);
}

// Decodes UTF-16 units from `from` while `more(i)` holds; answers where it stopped.
template <typename More>
std::size_t decode_utf16(std::string_view bytes, std::size_t from, Utf16Order order, std::string& out, More more) {
  char32_t high = 0;
  std::size_t i = from;
  for (; i + 1 < bytes.size() && more(i); i += 2) {
    const char32_t unit = unit_at(bytes, i, order);
    if (unit >= 0xD800 && unit < 0xDC00) {
      if (high) append_utf8(out, 0xFFFD);
      high = unit;
      continue;
    }
    if (unit >= 0xDC00 && unit < 0xE000) {
      append_utf8(out, high ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD);
      high = 0;
      continue;
    }
    if (high) append_utf8(out, 0xFFFD);
    high = 0;
    if (unit == 0xFEFF) continue;
    append_utf8(out, unit == 0 ? '\n' : unit);
  }
  if (high) append_utf8(out, 0xFFFD);
  return i;
}

// Strings of UTF-16 inside other text, each after its byte order mark and up
// to the end of its line, written as UTF-8 (a content stream's or a list's
// strings, one a line).
std::optional<std::string> embedded_utf16(std::string_view text) {
  auto is_mark = [&](std::size_t i) {
    const auto a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
    return (a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE);
  };
  std::size_t first = 0;
  while (first + 1 < text.size() && !is_mark(first)) ++first;
  if (first + 1 >= text.size()) return std::nullopt;
  std::string out(text.substr(0, first));
  bool any = false;
  for (std::size_t i = first; i < text.size();) {
    const auto a = static_cast<unsigned char>(text[i]);
    const auto b = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((a == 0xFE && b == 0xFF) || (a == 0xFF && b == 0xFE)) {
      const Utf16Order order = a == 0xFE ? Utf16Order::BigEndian : Utf16Order::LittleEndian;
      // Up to a line break: a unit of its own, or after a space.
      i = decode_utf16(text, i + 2, order, out, [&](std::size_t at) {
        return text[at] != '\n' && !(text[at] == ' ' && text[at + 1] == '\n');
      });
      any = true;
      continue;
    }
    out.push_back(text[i++]);
  }
  if (!any) return std::nullopt;
  return out;
}

// A byte of a Windows code page text as UTF-8.
void append_cp1252(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out.push_back(static_cast<char>(byte));
    return;
  }
  const char in = static_cast<char>(byte);
  gsize written = 0;
  gchar* utf8 = g_convert(&in, 1, "UTF-8", "CP1252", nullptr, &written, nullptr);
  if (utf8) out.append(utf8, written);
  else append_utf8(out, byte);
  g_free(utf8);
}

std::optional<std::string> rtf_decoded(std::string_view text) {
  if (text.find("\\'") == std::string_view::npos && text.find("\\u") == std::string_view::npos) return std::nullopt;
  std::string out;
  char32_t high = 0;
  bool any = false;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == '\'' && hex_pair(text, i + 2)) {
      append_cp1252(out, static_cast<unsigned char>(hex_value(text[i + 2]) * 16 + hex_value(text[i + 3])));
      i += 4;
      any = true;
      continue;
    }
    if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == 'u' &&
        (g_ascii_isdigit(text[i + 2]) || (text[i + 2] == '-' && i + 3 < text.size() && g_ascii_isdigit(text[i + 3])))) {
      std::size_t j = i + 2;
      const bool negative = text[j] == '-';
      if (negative) ++j;
      long value = 0;
      while (j < text.size() && g_ascii_isdigit(text[j])) {
        if (value < 1000000) value = value * 10 + (text[j] - '0');
        ++j;
      }
      if (negative) value = -value;
      if (value < 0) value += 65536;
      if (j < text.size() && text[j] == ' ') ++j;
      // The fallback written for readers without Unicode.
      if (j + 3 < text.size() && text[j] == '\\' && text[j + 1] == '\'' && hex_pair(text, j + 2)) j += 4;
      else if (j < text.size() && text[j] != '\\' && text[j] != '{' && text[j] != '}') ++j;
      const auto unit = static_cast<char32_t>(value & 0xFFFF);
      if (unit >= 0xD800 && unit < 0xDC00) {
        high = unit;
      } else if (unit >= 0xDC00 && unit < 0xE000 && high) {
        append_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        high = 0;
      } else {
        append_utf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        high = 0;
      }
      i = j;
      any = true;
      continue;
    }
    out.push_back(text[i++]);
  }
  if (!any) return std::nullopt;
  return out;
}

// Escapes of a byte as `sign` and two hex digits undone ("%20", "#20").
std::optional<std::string> hex_escapes_undone(std::string_view text, char sign, bool plus_as_space) {
  // The text is copied from the first escape on, a stretch at a time.
  std::optional<std::string> out;
  std::size_t copied = 0;  // the text before this is in `out`
  auto put = [&](std::size_t at, std::size_t length, char c) {
    if (!out) {
      out.emplace();
      out->reserve(text.size());
    }
    out->append(text.substr(copied, at - copied));
    out->push_back(c);
    copied = at + length;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == sign && hex_pair(text, i + 1)) {
      put(i, 3, static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else if (plus_as_space && text[i] == '+') {
      put(i, 1, ' ');
    }
  }
  if (out) out->append(text.substr(copied));
  return out;
}

// The length of the reference at `at` (an '&'), its character appended to
// `out`; 0 (and nothing appended) where none stands there. The predefined
// entities count with `entities`, references to markup characters only with
// `markup`.
std::size_t reference_at(std::string_view text, std::size_t at, bool entities, bool markup, std::string& out) {
  static const std::pair<std::string_view, char> kEntities[] = {
      {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
  const std::string_view rest = text.substr(at + 1);
  if (rest.starts_with('#')) {
    const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
    const std::size_t digits_from = hex ? 2 : 1;
    std::size_t j = digits_from;
    unsigned long value = 0;
    while (j < rest.size() && j - digits_from < 8 && (hex ? g_ascii_isxdigit(rest[j]) : g_ascii_isdigit(rest[j]))) {
      value = value * (hex ? 16 : 10) + static_cast<unsigned long>(hex_value(rest[j]));
      ++j;
    }
    const bool is_markup = value == '<' || value == '>' || value == '&' || value == '"' || value == '\'';
    if (j > digits_from && j < rest.size() && rest[j] == ';' && value > 0 && value <= 0x10FFFF &&
        (markup || !is_markup)) {
      append_utf8(out, static_cast<char32_t>(value));
      return j + 2;
    }
  } else if (entities) {
    for (const auto& [name, c] : kEntities) {
      if (rest.starts_with(name)) {
        out.push_back(c);
        return name.size() + 1;
      }
    }
  }
  return 0;
}

// References undone; the predefined entities too with `entities`, and
// references to markup characters only with `markup`. The text up to the
// first reference is copied only once there is one.
std::optional<std::string> references_undone(std::string_view text, bool entities, bool markup) {
  std::optional<std::string> out;
  std::size_t copied = 0;  // the text before this is in `out`
  std::string character;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at)) {
    character.clear();
    const std::size_t length = reference_at(text, at, entities, markup, character);
    if (!length) {
      ++at;
      continue;
    }
    if (!out) {
      out.emplace();
      out->reserve(text.size());
    }
    out->append(text.substr(copied, at - copied));
    out->append(character);
    at += length;
    copied = at;
  }
  if (out) out->append(text.substr(copied));
  return out;
}

// Characters that take no room and show nothing.
bool is_invisible(gunichar c) {
  if (c == 0x034F) return true;  // combining grapheme joiner
  if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;  // variation selectors
  // Format characters that are drawn (number signs, an abbreviation mark).
  if ((c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x08E2 || c == 0x110BD || c == 0x110CD) {
    return false;
  }
  return g_unichar_type(c) == G_UNICODE_FORMAT;
}

// is_invisible, looked up for the characters below U+0800.
bool is_invisible_fast(char32_t c) {
  constexpr char32_t kLookedUp = 0x800;
  static const std::vector<bool> kInvisible = [] {
    std::vector<bool> invisible(kLookedUp);
    for (char32_t k = 0; k < kLookedUp; ++k) invisible[k] = is_invisible(k);
    return invisible;
  }();
  return c < kLookedUp ? kInvisible[c] : is_invisible(c);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The number of ASCII letters the character at `at` stands for in a
// language escape: 1 for a letter; 2 for a character whose UTF-16 unit is two
// letters (a UTF-16 string read as UTF-8); 0 otherwise. `length` is set to its
// length in bytes.
std::size_t escape_letters_at(std::string_view text, std::size_t at, std::size_t& length) {
  length = 1;
  if (is_ascii_letter(text[at])) return 1;
  if (static_cast<unsigned char>(text[at]) < 0x80) return 0;
  const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || c > 0xFFFF) return 0;
  length = static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - (text.data() + at));
  return is_ascii_letter(static_cast<char>(c >> 8)) && is_ascii_letter(static_cast<char>(c & 0xFF)) ? 2 : 0;
}

// The length of a PDF language escape at `at` (ESC, two letters, perhaps two
// more, ESC; written as bytes or, from a UTF-16 string, as characters of two
// letters each), or 0.
std::size_t language_escape_at(std::string_view text, std::size_t at) {
  std::size_t letters = 0;
  for (std::size_t i = at + 1; i < text.size() && letters <= 4;) {
    if (text[i] == '\x1B') return letters == 2 || letters == 4 ? i + 1 - at : 0;
    std::size_t length = 0;
    const std::size_t more = escape_letters_at(text, i, length);
    if (!more) return 0;
    letters += more;
    i += length;
  }
  return 0;
}

// Whether the text holds a closing tag ("</name>"), a comment or a CDATA section.
bool holds_markup(std::string_view text) {
  if (text.find("<!--") != std::string_view::npos || text.find("<![CDATA[") != std::string_view::npos) return true;
  for (std::size_t at = text.find("</"); at != std::string_view::npos; at = text.find("</", at + 2)) {
    std::size_t i = at + 2;
    if (i >= text.size() || !(is_ascii_letter(text[i]) || text[i] == '_')) continue;
    while (i < text.size() && (g_ascii_isalnum(text[i]) || text[i] == '_' || text[i] == ':' || text[i] == '-' || text[i] == '.')) ++i;
    while (i < text.size() && g_ascii_isspace(text[i])) ++i;
    if (i < text.size() && text[i] == '>') return true;
  }
  return false;
}

// The end of a tag that begins at `at` ('<' and a name, or "</"), quoted
// attribute values skipped; npos when it is no tag.
std::size_t tag_end(std::string_view text, std::size_t at) {
  std::size_t i = at + 1;
  if (i < text.size() && text[i] == '/') ++i;
  if (i >= text.size() || !(is_ascii_letter(text[i]) || text[i] == '_' || text[i] == ':')) return std::string_view::npos;
  const std::size_t limit = std::min(text.size(), at + kMaxTagLength);
  char quote = 0;
  for (; i < limit; ++i) {
    const char c = text[i];
    // No tag holds a '<', not even in a quoted value: each scan ends at the
    // next one, so a text is read once.
    if (c == '<') return std::string_view::npos;
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// Whether the last character of `text` is a letter or digit (a byte that is
// no valid UTF-8 counts as one, as it reads as a Latin-1 letter).
bool ends_in_letter(const std::string& text) {
  if (text.empty()) return false;
  std::size_t at = text.size() - 1;
  while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
  const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return static_cast<unsigned char>(text.back()) >= 0x80;
  return g_unichar_isalnum(c);
}

bool begins_with_letter(std::string_view text) {
  if (text.empty()) return false;
  const gunichar c = g_utf8_get_char_validated(text.data(), static_cast<gssize>(text.size()));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return static_cast<unsigned char>(text[0]) >= 0x80;
  return g_unichar_isalnum(c);
}

}  // namespace

std::optional<std::string> without_invisible_characters(std::string_view text) {
  // The text is copied from the first character taken out on; what it
  // keeps is copied a stretch at a time.
  std::optional<std::string> out;
  std::size_t copied = 0;  // the text before this is in `out`, or taken out
  auto take_out = [&](std::size_t from, std::size_t to) {
    if (!out) {
      out.emplace();
      out->reserve(text.size());
    }
    out->append(text.substr(copied, from - copied));
    copied = to;
  };
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0x1B) {
      const std::size_t escape = language_escape_at(text, i);
      take_out(i, i + (escape ? escape : 1));
      i = copied;
      continue;
    }
    if (byte < 0x80) {
      ++i;
      continue;
    }
    const Utf8Character read = utf8_character_at(text, i);
    if (read.valid && is_invisible_fast(read.c)) take_out(i, i + read.length);
    i += read.length;
  }
  if (out) out->append(text.substr(copied));
  return out;
}

namespace {

// Markup taken out: all of it, a run of it standing for a space between
// words (as rendered), or only comments and CDATA markers, leaving no trace
// (for a rewrite). Nothing when nothing was taken out.
std::optional<std::string> markup_removed(std::string_view text, bool tags) {
  if (!holds_markup(text)) return std::nullopt;
  std::string out;
  out.reserve(text.size());
  bool pending = false;  // markup stood since the last character written
  bool in_cdata = false;
  bool removed = false;
  auto markup = [&](std::size_t end, std::size_t& i) {
    pending = tags;
    removed = true;
    i = end;
  };
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (in_cdata) {
      if (rest.starts_with("]]>")) {
        in_cdata = false;
        markup(i + 3, i);
        continue;
      }
    } else if (text[i] == '<') {
      std::size_t end = std::string_view::npos;
      if (rest.starts_with("<![CDATA[")) {
        in_cdata = true;
        end = i + 9;
      } else if (rest.starts_with("<!--")) {
        const std::size_t close = text.find("-->", i + 4);
        end = close == std::string_view::npos ? text.size() : close + 3;
      } else if (!tags) {
        // Tags and instructions stay.
      } else if (rest.starts_with("<?")) {
        // Unclosed, a comment or an instruction runs to the end (the text as
        // it stands is searched too), so no part of the text is read twice.
        const std::size_t close = text.find("?>", i + 2);
        end = close == std::string_view::npos ? text.size() : close + 2;
      } else if (rest.starts_with("<!")) {
        const std::size_t close = text.find('>', i + 2);
        end = close == std::string_view::npos ? text.size() : close + 1;
      } else {
        end = tag_end(text, i);
      }
      if (end != std::string_view::npos) {
        markup(end, i);
        continue;
      }
    }
    if (pending) {
      // Markup between two letters joins them; elsewhere it parts words.
      const bool joins = ends_in_letter(out) && begins_with_letter(rest);
      if (!joins && !out.empty() && out.back() != ' ' && !g_ascii_isspace(text[i])) out.push_back(' ');
      pending = false;
    }
    out.push_back(text[i++]);
  }
  if (!removed) return std::nullopt;
  return out;
}

}  // namespace

std::optional<std::string> without_markup(std::string_view text) { return markup_removed(text, true); }

std::optional<std::string> without_comments_and_cdata_markers(std::string_view text) {
  return markup_removed(text, false);
}

std::optional<std::string> without_unseen(std::string_view text, bool tags) {
  auto visible = without_invisible_characters(text);
  const std::string_view seen = visible ? std::string_view(*visible) : text;
  if (auto plain = tags ? without_markup(seen) : without_comments_and_cdata_markers(seen)) return plain;
  return visible;
}

std::optional<Utf16Order> utf16_order(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
  if (a == 0xFE && b == 0xFF) return Utf16Order::BigEndian;
  if (a == 0xFF && b == 0xFE) return Utf16Order::LittleEndian;
  std::size_t even = 0, odd = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') ++(i % 2 ? odd : even);
  }
  const std::size_t units = bytes.size() / 2;
  if (units < 2) return std::nullopt;
  if (even * 4 >= units * 3 && odd * 4 < units) return Utf16Order::BigEndian;
  if (odd * 4 >= units * 3 && even * 4 < units) return Utf16Order::LittleEndian;
  return std::nullopt;
}

std::string utf16_to_utf8(std::string_view bytes, Utf16Order order) {
  std::string out;
  decode_utf16(bytes, 0, order, out, [](std::size_t) { return true; });
  return out;
}

std::string utf8_to_utf16(std::string_view text, Utf16Order order, bool byte_order_mark) {
  std::string out;
  auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    if (order == Utf16Order::BigEndian) {
      out.push_back(high);
      out.push_back(low);
    } else {
      out.push_back(low);
      out.push_back(high);
    }
  };
  if (byte_order_mark) put(0xFEFF);
  for (const gchar* p = text.data(); p < text.data() + text.size();) {
    gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(text.data() + text.size() - p));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      c = 0xFFFD;
      ++p;
    } else {
      p = g_utf8_next_char(p);
    }
    if (c >= 0x10000) {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      put(c);
    }
  }
  return out;
}

std::optional<std::string> character_references_resolved(std::string_view xml) {
  return references_undone(xml, false, false);
}

namespace {

// Whether any encoding decoded_forms undoes may stand in the text: each of
// them needs one of these bytes (UTF-16 a zero byte or a byte order mark,
// an escape its sign, markup a '<', an invisible character a byte above
// ASCII or ESC).
bool may_be_encoded(std::string_view text) {
  static const std::array<bool, 256> kSigns = [] {
    std::array<bool, 256> signs{};
    for (const unsigned char c : {'\0', '\x1B', '\\', '#', '%', '+', '&', '<'}) signs[c] = true;
    for (int c = 0x80; c < 256; ++c) signs[c] = true;
    return signs;
  }();
  return std::any_of(text.begin(), text.end(), [](char c) { return kSigns[static_cast<unsigned char>(c)]; });
}

}  // namespace

std::vector<std::string> decoded_forms(std::string_view text) {
  if (!may_be_encoded(text)) return {};
  // The text itself stands first among the forms, as a view (it is not copied).
  std::vector<std::string> forms;
  auto form_at = [&](std::size_t i) { return i == 0 ? text : std::string_view(forms[i - 1]); };
  auto add = [&](std::string form) {
    if (forms.size() < kMaxForms && form != text && std::find(forms.begin(), forms.end(), form) == forms.end()) {
      forms.push_back(std::move(form));
    }
  };
  if (const auto order = utf16_order(text)) add(utf16_to_utf8(text, *order));
  else if (auto embedded = embedded_utf16(text)) add(std::move(*embedded));
  using Decode = std::optional<std::string> (*)(std::string_view);
  const Decode decoders[] = {
      rtf_decoded,
      [](std::string_view t) { return hex_escapes_undone(t, '#', false); },
      [](std::string_view t) { return hex_escapes_undone(t, '%', true); },
      [](std::string_view t) { return references_undone(t, true, true); },
  };
  // What a reader does not see is taken out of every form last: an escape
  // may write an invisible character, and markup may stand in any form.
  const Decode unseen[] = {without_invisible_characters, without_markup};
  for (const auto& pass : {std::span<const Decode>(decoders), std::span<const Decode>(unseen)}) {
    for (const Decode decode : pass) {
      const std::size_t known = forms.size() + 1;
      for (std::size_t i = 0; i < known; ++i) {
        if (auto form = decode(form_at(i))) add(std::move(*form));
      }
    }
  }
  return forms;
}

}  // namespace veskor::backend::exporting
