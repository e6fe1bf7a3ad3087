#include "export/pdf/cmap_codes.hpp"

#include <cctype>
#include <string>

namespace veskor::backend::exporting {
namespace {

// The CMap's tokens: hex strings as <..>, numbers and words, nothing else.
struct Token {
  enum Kind { Hex, Number, Word } kind = Word;
  std::string text;   // the word, or the hex string's bytes
  std::uint32_t value = 0;
};

std::vector<Token> tokens_of(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '%') {
      while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
    } else if (c == '<' && i + 1 < s.size() && s[i + 1] == '<') {
      i += 2;
    } else if (c == '<') {
      Token t{Token::Hex, "", 0};
      std::string digits;
      for (++i; i < s.size() && s[i] != '>'; ++i) {
        if (std::isxdigit(static_cast<unsigned char>(s[i]))) digits += s[i];
      }
      ++i;
      if (digits.size() % 2) digits += '0';
      for (std::size_t k = 0; k + 1 < digits.size(); k += 2) {
        const unsigned byte = static_cast<unsigned>(std::stoul(digits.substr(k, 2), nullptr, 16));
        t.text += static_cast<char>(byte);
        t.value = (t.value << 8) | byte;
      }
      out.push_back(std::move(t));
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      Token t{Token::Number, "", 0};
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        if (t.value < 100000000u) t.value = t.value * 10 + static_cast<std::uint32_t>(s[i] - '0');
        ++i;
      }
      out.push_back(std::move(t));
    } else if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '[' || c == ']' || c == '(' ||
               c == ')' || c == '{' || c == '}' || c == '/') {
      ++i;
    } else {
      Token t{Token::Word, "", 0};
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '<' && s[i] != '/' &&
             s[i] != '[' && s[i] != '(') {
        t.text += s[i++];
      }
      out.push_back(std::move(t));
    }
  }
  return out;
}

}  // namespace

std::optional<CMapCodes> CMapCodes::parse(std::string_view cmap) {
  const std::vector<Token> tokens = tokens_of(cmap);
  CMapCodes out;
  out.identity_ = false;
  std::string section;
  std::vector<const Token*> pending;
  struct Entry {
    std::uint32_t low, high, first_cid;
    std::size_t length;
  };
  std::vector<Entry> entries;
  for (const Token& t : tokens) {
    if (t.kind == Token::Word) {
      if (t.text.rfind("begin", 0) == 0) section = t.text.substr(5);
      else if (t.text.rfind("end", 0) == 0) section.clear();
      pending.clear();
      continue;
    }
    if (section.empty()) continue;
    pending.push_back(&t);
    if (section == "codespacerange" && pending.size() == 2) {
      if (pending[0]->kind == Token::Hex && !pending[0]->text.empty() && pending[0]->text.size() <= 4) {
        out.spaces_.push_back({static_cast<int>(pending[0]->text.size()), pending[0]->value, pending[1]->value});
      }
      pending.clear();
    } else if (section == "cidrange" && pending.size() == 3) {
      if (pending[0]->kind == Token::Hex && pending[2]->kind == Token::Number) {
        entries.push_back({pending[0]->value, pending[1]->value, pending[2]->value, pending[0]->text.size()});
      }
      pending.clear();
    } else if (section == "cidchar" && pending.size() == 2) {
      if (pending[0]->kind == Token::Hex && pending[1]->kind == Token::Number) {
        entries.push_back({pending[0]->value, pending[0]->value, pending[1]->value, pending[0]->text.size()});
      }
      pending.clear();
    } else if (pending.size() > 3) {
      pending.clear();
    }
  }
  if (out.spaces_.empty()) return std::nullopt;
  // Set from the last to the first, so the first written wins.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    if (e->length >= 1 && e->length <= 4) out.ranges_[e->length - 1].set(e->low, e->high, CidStart{e->low, e->first_cid});
  }
  return out;
}

CMapCodes::Code CMapCodes::next(std::string_view bytes) const {
  Code out;
  if (identity_) {
    out.length = bytes.size() >= 2 ? 2 : 1;
    for (int k = 0; k < out.length; ++k) out.code = (out.code << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(k)]);
    out.cid = out.code;
    return out;
  }
  // The shortest code space range the leading bytes fall in; else one byte.
  std::uint32_t value = 0;
  bool matched = false;
  for (int length = 1; length <= 4 && !matched && static_cast<std::size_t>(length) <= bytes.size(); ++length) {
    value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(length - 1)]);
    for (const CodeSpace& space : spaces_) {
      if (space.length == length && value >= space.low && value <= space.high) {
        out.length = length;
        out.code = value;
        matched = true;
        break;
      }
    }
  }
  if (!matched) {
    out.length = 1;
    out.code = static_cast<unsigned char>(bytes.empty() ? 0 : bytes[0]);
  }
  if (out.length >= 1 && out.length <= 4) {
    if (const CidStart* start = ranges_[out.length - 1].find(out.code)) out.cid = start->first_cid + (out.code - start->low);
  }
  return out;
}

}  // namespace veskor::backend::exporting
