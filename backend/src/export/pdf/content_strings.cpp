/*
 * Reads the decoded text out of content tokens and rewrites string tokens in place.
 * ContentStringReader is fed tokens one at a time, and take() then yields the text it gathered.
 * rewrite_content_strings instead runs the data through qpdf's tokenizer pipeline with a
 * StringRewriter filter, whose output is collected in a string.
 */
#include "export/pdf/content_strings.hpp"

#include <qpdf/Pl_QPDFTokenizer.hh>
#include <qpdf/Pl_String.hh>

#include <cstdlib>
#include <exception>
#include <utility>

namespace veskor::backend::exporting {
namespace {

// A TJ displacement (thousandths of the font size) beyond which the pieces
// read as two words.
constexpr double kWordGap = 200;

// String tokens that `rewrite` answers for are written through newString().unparse, so qpdf
// chooses the written form; every other token is written back as read.
class StringRewriter : public QPDFObjectHandle::TokenFilter {
 public:
  explicit StringRewriter(const std::function<std::optional<std::string>(const std::string&)>& rewrite)
      : rewrite_(rewrite) {}

  void handleToken(QPDFTokenizer::Token const& token) override {
    if (token.getType() == QPDFTokenizer::tt_string) {
      if (auto text = rewrite_(token.getValue())) {
        write(QPDFObjectHandle::newString(*text).unparse());
        return;
      }
    }
    writeToken(token);
  }

 private:
  // Held by reference, so `rewrite` must outlive the filter, as it does inside
  // rewrite_content_strings.
  const std::function<std::optional<std::string>(const std::string&)>& rewrite_;
};

void tokenize(std::string_view data, QPDFObjectHandle::TokenFilter& filter, Pipeline* next) {
  Pl_QPDFTokenizer tokenizer("content", &filter, next);
  // The tokenizer hands each token to `filter` and sends what the filter writes on to `next`;
  // finish() flushes the last token.
  tokenizer.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
  tokenizer.finish();
}

}  // namespace

ContentStrings content_strings(std::string_view data) {
  ContentStringReader reader;
  read_content_tokens(data, {&reader});
  return reader.take();
}

void ContentStringReader::read(const QPDFTokenizer::Token& token) {
  switch (token.getType()) {
    case QPDFTokenizer::tt_string:
      out_.text += token.getValue();
      // Inside an array the pieces of a TJ are joined directly; a string outside an array is
      // followed by a space.
      if (depth_ == 0) out_.text += ' ';
      break;
    case QPDFTokenizer::tt_name: {
      const std::string& name = token.getValue();
      const std::string_view decoded = name.empty() || name[0] != '/' ? std::string_view(name) : std::string_view(name).substr(1);
      // Only names with escape-needing bytes are kept, so vocabulary names such as /F1 stay out of
      // the text.
      if (name_needs_escapes(decoded)) {
        out_.text += decoded;
        out_.text += ' ';
      }
      break;
    }
    case QPDFTokenizer::tt_array_open:
      ++depth_;
      break;
    case QPDFTokenizer::tt_array_close:
      // A stray ']' never takes the depth below zero.
      if (depth_ > 0) --depth_;
      if (depth_ == 0) out_.text += ' ';
      break;
    case QPDFTokenizer::tt_integer:
    case QPDFTokenizer::tt_real:
      // For example, -250 between pieces adds a space, while -100 adds none.
      if (depth_ > 0 && is_word_gap(token)) out_.text += ' ';
      break;
    case QPDFTokenizer::tt_word:
      // Each operator outside an array ends a line.
      if (depth_ == 0) out_.text += '\n';
      break;
    case QPDFTokenizer::tt_inline_image:
      ++out_.inline_pictures;
      break;
    default:
      break;
  }
}

ContentStrings ContentStringReader::take() {
  if (stopped()) {
    try {
      // Only exceptions derived from std::exception are absorbed here; any other kind propagates.
      std::rethrow_exception(stopped());
    } catch (const std::exception&) {
      // what was read up to the token qpdf gave up on stands
    }
  }
  return std::move(out_);
}

std::string rewrite_content_strings(std::string_view data,
                                    const std::function<std::optional<std::string>(const std::string&)>& rewrite) {
  std::string out;
  // The output is mostly the input's bytes, so its size is reserved up front.
  out.reserve(data.size());
  Pl_String sink("content", nullptr, out);
  StringRewriter rewriter(rewrite);
  tokenize(data, rewriter, &sink);
  return out;
}

bool is_word_gap(const QPDFTokenizer::Token& number) {
  // The token's text is read with strtod; a value of -200 or less is a gap, as "-250" is.
  return std::strtod(number.getValue().c_str(), nullptr) <= -kWordGap;
}

bool name_needs_escapes(std::string_view decoded_name) {
  for (const char c : decoded_name) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes outside 0x21..0x7E, which includes space and every non-ASCII byte, always need
    // escapes.
    if (byte < 0x21 || byte > 0x7E) return true;
    switch (c) {
      case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%': case '#':
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace veskor::backend::exporting
