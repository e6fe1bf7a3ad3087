/*
 * Finds the bookmark names a field instruction refers to. The instruction is split into tokens
 * (switches, bare words and quoted strings), and the first token decides the field. REF, PAGEREF
 * and NOTEREF refer to a bookmark in their second token; HYPERLINK refers to one in the argument
 * after each \l switch. The answer is byte spans into the instruction.
 */
#include "export/field_references.hpp"

#include <glib.h>

#include <algorithm>
#include <array>

namespace veskor::backend::exporting {
namespace {

// One word of an instruction: a switch, a bare argument or a quoted one
// (its span inside the quotes).
struct Token {
  NameSpan span;
  bool quoted = false;
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<Token> tokens_of(std::string_view text) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < text.size()) {
    if (is_space(text[i])) {
      ++i;
      continue;
    }
    Token token;
    if (text[i] == '"') {
      token.quoted = true;
      std::size_t end = ++i;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' && end + 1 < text.size() ? 2 : 1;
      token.span = {i, std::min(end, text.size())};
      // i steps past the closing quote, or past the end when the quote is unclosed, which still
      // ends the loop.
      i = end + 1;
    } else {
      std::size_t end = i;
      while (end < text.size() && !is_space(text[end]) && text[end] != '"') ++end;
      token.span = {i, end};
      i = end;
    }
    tokens.push_back(token);
  }
  return tokens;
}

bool equals_word(std::string_view text, const Token& token, std::string_view word) {
  const std::string_view value = text.substr(token.span.begin, token.span.end - token.span.begin);
  // ASCII case is ignored, so "ref" matches REF; a quoted token never matches.
  return !token.quoted && value.size() == word.size() &&
         g_ascii_strncasecmp(value.data(), word.data(), word.size()) == 0;
}

bool is_switch(std::string_view text, const Token& token) {
  return !token.quoted && token.span.end > token.span.begin && text[token.span.begin] == '\\';
}

bool is_cross_reference(std::string_view text, const Token& token) {
  static constexpr std::array<std::string_view, 3> kFields{"REF", "PAGEREF", "NOTEREF"};
  for (std::string_view field : kFields) {
    if (equals_word(text, token, field)) return true;
  }
  return false;
}

}  // namespace

std::vector<NameSpan> bookmark_references(std::string_view instruction) {
  std::vector<NameSpan> out;
  const std::vector<Token> tokens = tokens_of(instruction);
  if (tokens.empty()) return out;
  auto add = [&](const Token& token) {
    // Empty tokens, such as a quoted "", and switches are never taken as names.
    if (token.span.end > token.span.begin && !is_switch(instruction, token)) out.push_back(token.span);
  };
  if (is_cross_reference(instruction, tokens[0])) {
    if (tokens.size() > 1) add(tokens[1]);
  } else if (equals_word(instruction, tokens[0], "HYPERLINK")) {
    // i + 1 < size keeps a trailing \l with no argument from reading past the end. Example:
    // HYPERLINK "x" \l "mark" gives the span of mark.
    for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
      if (equals_word(instruction, tokens[i], "\\l")) add(tokens[i + 1]);
    }
  }
  return out;
}

}  // namespace veskor::backend::exporting
