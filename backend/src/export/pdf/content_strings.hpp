#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "export/pdf/content_token_readers.hpp"

// What a content stream (a page's, a form's, a pattern's, a glyph's) shows
// as text, read from its tokens with every string decoded: hex strings and
// escapes undone, so a check does not read them as raw tokens.
namespace veskor::backend::exporting {

struct ContentStrings {
  // The decoded strings, one line per text operator; the pieces of a TJ
  // array are joined, with a space where the array moves on by a word's gap.
  // Names written with escapes ("/Anna#20Berg") are read decoded too.
  std::string text;
  int inline_pictures = 0;
};

ContentStrings content_strings(std::string_view data);

// The same read from tokens fed one by one, beside other readers of the
// content (read_content_tokens).
class ContentStringReader final : public ContentTokenReader {
 public:
  void read(const QPDFTokenizer::Token& token) override;
  // What was read; where qpdf gave up on a token, what was read up to it
  // (the raw data is searched beside it).
  ContentStrings take();

 private:
  ContentStrings out_;
  int depth_ = 0;
};

// Whether a number inside a TJ array moves the text on by a word's gap
// (thousandths of the font size), so the pieces on either side read as
// two words.
bool is_word_gap(const QPDFTokenizer::Token& number);

// The content with each string token whose decoded value `rewrite` answers
// for written anew as that value; everything else byte for byte.
std::string rewrite_content_strings(std::string_view data,
                                    const std::function<std::optional<std::string>(const std::string&)>& rewrite);

// Whether a name, decoded, holds a byte that PDF must write escaped (white
// space, a delimiter, "#", or outside printable ASCII): the names of PDF's
// own vocabulary never do, names made from a document's text often do.
bool name_needs_escapes(std::string_view decoded_name);

}  // namespace veskor::backend::exporting
