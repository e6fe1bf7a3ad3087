/*
 * Rewrites and reads PDF content streams one token at a time through qpdf's content tokenizer.
 * TokenRewriter sits between the tokenizer and a string sink: it hands each token, with its depth
 * in inline dictionaries, to the caller's callback and writes either the answer or the token
 * unchanged. content_names reuses it with a callback that only collects names.
 * TextBesideStringsReader keeps the same depth count while read_content_tokens feeds it, and
 * content_text_beside_strings runs it alone.
 */
#include "export/pdf/content_tokens.hpp"

#include <qpdf/Pl_QPDFTokenizer.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <cctype>
#include <exception>
#include <utility>

namespace veskor::backend::exporting {
namespace {

// A name token's value without its "/" and with its "#xx" escapes undone.
std::string decoded_name(const std::string& token) {
  std::string out;
  // Starting at 1 skips the "/"; a "#" is an escape only when two hex digits follow, so "/A#20B"
  // gives "A B" while "/A#2" keeps "#2" as written.
  for (std::size_t i = 1; i < token.size(); ++i) {
    if (token[i] == '#' && i + 2 < token.size() && std::isxdigit(static_cast<unsigned char>(token[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(token[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(token.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(token[i]);
    }
  }
  return out;
}

class TokenRewriter : public QPDFObjectHandle::TokenFilter {
 public:
  explicit TokenRewriter(const ContentTokenRewrite& rewrite) : rewrite_(rewrite) {}

  void handleToken(QPDFTokenizer::Token const& token) override {
    // An inline image's dictionary (between BI and ID) counts as one.
    const bool opens = token.getType() == QPDFTokenizer::tt_dict_open || token.isWord("BI");
    const bool closes = token.getType() == QPDFTokenizer::tt_dict_close || token.isWord("ID");
    // Depth moves before the callback sees the token, so an opening "<<" or BI is reported at
    // depth 1 and its ">>" or ID at depth 0; the guard keeps a stray close from taking the depth
    // below zero.
    if (opens) ++depth_;
    if (closes && depth_ > 0) --depth_;
    if (auto replaced = rewrite_(token, depth_)) {
      write(*replaced);
      // Any answer marks the content changed, even one equal to the token it replaces.
      changed_ = true;
    } else {
      writeToken(token);
    }
  }

  bool changed() const { return changed_; }

 private:
  const ContentTokenRewrite& rewrite_;
  int depth_ = 0;
  bool changed_ = false;
};

}  // namespace

std::optional<std::string> rewritten_content_tokens(std::string_view data, const ContentTokenRewrite& rewrite) {
  std::string out;
  Pl_String sink("content", nullptr, out);
  TokenRewriter filter(rewrite);
  Pl_QPDFTokenizer tokenizer("content", &filter, &sink);
  tokenizer.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  tokenizer.finish();
  // With nothing replaced the caller keeps its own bytes and the rebuilt copy is dropped.
  if (!filter.changed()) return std::nullopt;
  return out;
}

std::string content_name(const QPDFTokenizer::Token& name) { return decoded_name(name.getValue()); }

std::string content_text_beside_strings(std::string_view data) {
  TextBesideStringsReader reader;
  read_content_tokens(data, {&reader});
  return reader.take();
}

void TextBesideStringsReader::read(const QPDFTokenizer::Token& token) {
  if (token.getType() == QPDFTokenizer::tt_dict_open || token.isWord("BI")) ++depth_;
  if ((token.getType() == QPDFTokenizer::tt_dict_close || token.isWord("ID")) && depth_ > 0) --depth_;
  // Names count only outside dictionaries and strings only inside them, so a property list's keys
  // are left out while its /Alt or /ActualText string is kept.
  if (token.getType() == QPDFTokenizer::tt_name && depth_ == 0) out_ += content_name(token) + '\n';
  if (token.getType() == QPDFTokenizer::tt_string && depth_ > 0) out_ += token.getValue() + '\n';
  if (token.getType() == QPDFTokenizer::tt_comment) out_ += token.getValue().substr(1) + '\n';
  if (token.getType() == QPDFTokenizer::tt_word && !is_content_operator(token.getValue())) out_ += token.getValue() + '\n';
}

std::string TextBesideStringsReader::take() {
  // Rethrowing hands the caller whatever tokenizer or reader error read_content_tokens recorded,
  // instead of a partial text.
  if (stopped()) std::rethrow_exception(stopped());
  return std::move(out_);
}

bool is_content_operator(std::string_view word) {
  // The transparent comparator lets a string_view be looked up without building a string; true,
  // false and null are listed too, so they are never reported as stray words.
  static const std::set<std::string, std::less<>> kOperators = {
      "b",  "B",  "b*", "B*", "BDC", "BI", "BMC", "BT", "BX", "c",  "cm", "CS", "cs", "d",  "d0", "d1", "Do",
      "DP", "EI", "EMC", "ET", "EX", "f",  "F",  "f*", "G",  "g",  "gs", "h",  "i",  "ID", "j",  "J",  "K",
      "k",  "l",  "m",  "M",  "MP", "n",  "q",  "Q",  "re", "RG", "rg", "ri", "s",  "S",  "SC", "sc", "SCN",
      "scn", "sh", "T*", "Tc", "Td", "TD", "Tf", "Tj", "TJ", "TL", "Tm", "Tr", "Ts", "Tw", "Tz", "v",  "w",
      "W",  "W*", "y",  "'",  "\"", "true", "false", "null"};
  return kOperators.count(word) > 0;
}

std::set<std::string> content_names(std::string_view data) {
  std::set<std::string> names;
  (void)rewritten_content_tokens(data, [&](const QPDFTokenizer::Token& token, int) -> std::optional<std::string> {
    if (token.getType() == QPDFTokenizer::tt_name) names.insert(content_name(token));
    return std::nullopt;
  });
  return names;
}

}  // namespace veskor::backend::exporting
