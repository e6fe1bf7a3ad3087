#pragma once

#include <qpdf/QPDFTokenizer.hh>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "export/pdf/content_token_readers.hpp"

// Content streams read token by token, for what lies outside the text they
// show: the names they use (resources, marked-content tags) and the strings
// of their property lists (/Alt, /ActualText, /E of marked content).
namespace veskor::backend::exporting {

// A token and how deep it stands in dictionaries written inline ("<< ... >>",
// an inline image's between BI and ID).
using ContentTokenRewrite = std::function<std::optional<std::string>(const QPDFTokenizer::Token&, int dictionary_depth)>;

// The content with each token `rewrite` answers for written as its answer
// (raw content syntax); everything else byte for byte. Nothing when nothing
// changed.
std::optional<std::string> rewritten_content_tokens(std::string_view data, const ContentTokenRewrite& rewrite);

// A name token's name, decoded, without "/".
std::string content_name(const QPDFTokenizer::Token& name);

// What the content holds beside the text it shows, one a line: every name
// it uses as an operand (decoded, without "/"; a resource, a tag; not the
// keys and names inside a dictionary), every string of a dictionary written inline
// (a marked-content property list's /Alt, /ActualText, /E), every comment
// and every bare word that is no operator.
std::string content_text_beside_strings(std::string_view data);

// The same read from tokens fed one by one, beside other readers of the
// content (read_content_tokens).
class TextBesideStringsReader final : public ContentTokenReader {
 public:
  void read(const QPDFTokenizer::Token& token) override;
  // What was read; throws what stopped the reading before the content's
  // end.
  std::string take();

 private:
  std::string out_;
  int depth_ = 0;  // as rewritten_content_tokens counts it
};

// Whether a bare word of content is one of its operators.
bool is_content_operator(std::string_view word);

// The names (decoded, without "/") the content uses anywhere.
std::set<std::string> content_names(std::string_view data);

}  // namespace veskor::backend::exporting
