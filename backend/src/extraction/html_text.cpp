/*
 * Reduces HTML to plain text in one left-to-right scan, without building a tree. Tags are dropped,
 * and comments and the contents of script, style, head and title are skipped. Block tags become
 * line breaks, closing cells become tabs, and runs of whitespace collapse to one space. Character
 * references are decoded by decode_reference. A link's target is added after its text by
 * append_link_target unless the text already shows it. An unclosed tag or comment ends the output
 * instead of failing.
 */
#include "extraction/html_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

// Lower-cases ASCII letters only; each byte goes to std::tolower as unsigned.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A character reference's code point; NUL and what is no Unicode scalar value become U+FFFD.
void append_referenced(std::string& out, unsigned long cp) {
  // For example, "&#0;", "&#xD800;" and a number too large for strtoul, which saturates, all give
  // U+FFFD.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  util::append_utf8(out, static_cast<char32_t>(cp));
}

// Decodes the reference starting at text[i] == '&'; advances i past it.
void decode_reference(std::string_view text, std::size_t& i, std::string& out) {
  // The longest reference read is "&#x10FFFF;"; looking no further keeps a
  // body of many bare '&' linear.
  constexpr std::size_t kLongestReference = 10;
  // The ';' is searched for in at most 11 characters starting at the '&'. `end` is its offset from
  // i.
  const std::size_t end = text.substr(i, kLongestReference + 1).find(';');
  if (end == std::string_view::npos) {
    out += '&';
    ++i;
    return;
  }
  // For "&amp;", end is 4 and the name is "amp"; a match then advances i by end + 1, which is 5.
  const std::string name(text.substr(i + 1, end - 1));
  static const std::array<std::pair<const char*, const char*>, 10> named{{
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"},
      {"nbsp", "\xC2\xA0"}, {"auml", "\xC3\xA4"}, {"ouml", "\xC3\xB6"}, {"uuml", "\xC3\xBC"}, {"szlig", "\xC3\x9F"}}};
  if (!name.empty() && name[0] == '#') {
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string digits = name.substr(hex ? 2 : 1);
    char* stop = nullptr;
    const unsigned long cp = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
    // The number is used only if every remaining character is a digit in its base. "&#12a;" fails
    // this, is not in the named table either, and is emitted as written.
    if (!digits.empty() && stop && *stop == '\0') {
      append_referenced(out, cp);
      i += end + 1;
      return;
    }
  }
  for (const auto& [key, value] : named) {
    if (name == key) {
      out += value;
      i += end + 1;
      return;
    }
  }
  // For an unknown name or a missing ';', the '&' is kept and scanning resumes right after it, so
  // what follows is read as ordinary text.
  out += '&';
  ++i;
}

// The value of attribute `name` in a tag's inside ("a href=x"), entities decoded.
std::string attribute(std::string_view inner, std::string_view name) {
  // Matching runs on a lowered copy, while '=', quotes and the value are read from the original at
  // the same offsets, since lowering keeps the length.
  const std::string lowered = lower(inner);
  std::size_t at = 0;
  while ((at = lowered.find(name, at)) != std::string::npos) {
    // A match counts only when whitespace comes before it, so "data-href" does not match "href",
    // and the tag name at offset 0 never matches.
    const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(lowered[at - 1]));
    std::size_t p = at + name.size();
    // The search moves past every match, used or not, so a later occurrence can still be found.
    at = p;
    if (!starts) continue;
    while (p < inner.size() && std::isspace(static_cast<unsigned char>(inner[p]))) ++p;
    if (p >= inner.size() || inner[p] != '=') continue;
    ++p;
    while (p < inner.size() && std::isspace(static_cast<unsigned char>(inner[p]))) ++p;
    std::size_t end;
    if (p < inner.size() && (inner[p] == '"' || inner[p] == '\'')) {
      end = inner.find(inner[p], p + 1);
      ++p;
      // Without a closing quote, the value runs to the end of the tag.
      if (end == std::string_view::npos) end = inner.size();
    } else {
      end = p;
      while (end < inner.size() && !std::isspace(static_cast<unsigned char>(inner[end]))) ++end;
    }
    std::string value;
    const std::string_view raw = inner.substr(p, end - p);
    for (std::size_t i = 0; i < raw.size();) {
      if (raw[i] == '&') decode_reference(raw, i, value);
      else value += raw[i++];
    }
    return value;
  }
  return {};
}

// A link's target as the reader should see it: after the link's text, unless
// the text already says it (or it points inside the page).
void append_link_target(std::string& out, std::size_t text_begin, const std::string& target) {
  // Empty targets, in-page anchors and javascript: targets are never shown.
  if (target.empty() || target[0] == '#' || lower(target).rfind("javascript:", 0) == 0) return;
  const std::string_view text = std::string_view(out).substr(std::min(text_begin, out.size()));
  std::string_view shown = target;
  if (lower(target).rfind("mailto:", 0) == 0) shown.remove_prefix(7);
  if (text == shown || text == target) return;
  // A space goes before the parenthesis unless the output is empty or already ends in a break or a
  // space.
  out += (out.empty() || out.back() == '\n' || out.back() == ' ' ? "(" : " (") + target + ")";
}

bool is_block(const std::string& tag) {
  static const std::array<const char*, 16> blocks{"p", "div", "br", "li", "tr", "h1", "h2", "h3", "h4",
                                                  "h5", "h6", "ul", "ol", "table", "blockquote", "hr"};
  return std::find(blocks.begin(), blocks.end(), tag) != blocks.end();
}

}  // namespace

std::string html_to_text(std::string_view html) {
  std::string out;
  std::size_t i = 0;
  bool pending_space = false;
  std::string link_target;
  std::size_t link_text_begin = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      if (html.substr(i, 4) == "<!--") {
        const std::size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      const std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      std::string_view inner = html.substr(i + 1, end - i - 1);
      const bool closing = !inner.empty() && inner[0] == '/';
      if (closing) inner.remove_prefix(1);
      std::size_t name_end = 0;
      while (name_end < inner.size() && std::isalnum(static_cast<unsigned char>(inner[name_end]))) ++name_end;
      const std::string tag = lower(inner.substr(0, name_end));
      i = end + 1;
      // These elements' contents are skipped up to the matching closing tag, compared
      // case-insensitively. Without one, the rest of the document is dropped.
      if (!closing && (tag == "script" || tag == "style" || tag == "head" || tag == "title")) {
        const std::string close = "</" + tag;
        std::size_t at = i;
        for (;;) {
          at = html.find("</", at);
          if (at == std::string_view::npos || lower(html.substr(at, close.size())) == close) break;
          at += 2;
        }
        const std::size_t gt = at == std::string_view::npos ? at : html.find('>', at);
        i = gt == std::string_view::npos ? html.size() : gt + 1;
        continue;
      }
      if (tag == "a") {
        if (!closing) {
          // A link that was not closed before the next one still gets its target added.
          append_link_target(out, link_text_begin, link_target);  // a link left open
          link_target = attribute(inner, "href");
          // With a space pending, the link text starts one character later, after the space that
          // will be written.
          link_text_begin =
              out.size() + (pending_space && !out.empty() && out.back() != '\n' && out.back() != '\t' ? 1 : 0);
        } else {
          append_link_target(out, link_text_begin, link_target);
          link_target.clear();
        }
        continue;
      }
      if (is_block(tag)) {
        // A block tag, opening or closing, ends the current line but never adds a second break, so
        // no blank lines are produced.
        if (!out.empty() && out.back() != '\n') out += '\n';
        pending_space = false;
      } else if (tag == "td" || tag == "th") {
        // Only a closing cell tag adds the tab that separates cells.
        if (closing) out += '\t';
        pending_space = false;
      }
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      pending_space = true;
      ++i;
      continue;
    }
    // Pending whitespace becomes one space only inside a line, never at the start of the output or
    // after a break or tab.
    if (pending_space && !out.empty() && out.back() != '\n' && out.back() != '\t') out += ' ';
    pending_space = false;
    if (c == '&') {
      decode_reference(html, i, out);
    } else {
      out += c;
      ++i;
    }
  }
  // A link still open at the end gets its target as well.
  append_link_target(out, link_text_begin, link_target);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace veskor::backend::extraction
