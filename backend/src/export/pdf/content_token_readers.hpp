#pragma once

#include <qpdf/QPDFTokenizer.hh>

#include <exception>
#include <initializer_list>
#include <string_view>

// Several readings of one content stream from a single pass over its
// tokens: the check reads a drawing's strings, what lies beside them and
// what its fonts show, and tokenizes it once for all of them.
namespace veskor::backend::exporting {

class ContentTokenReader {
 public:
  virtual ~ContentTokenReader() = default;

  // The content's next token, as qpdf's content tokenizer gives it (spaces
  // and comments included, an inline image's data as one token).
  virtual void read(const QPDFTokenizer::Token& token) = 0;

  // What ended this reading before the content's end: what the reader
  // threw, or what the tokenizer threw while the reader still read; null
  // when it read every token.
  std::exception_ptr stopped() const { return stopped_; }

 private:
  friend class ContentTokenPass;
  std::exception_ptr stopped_;
};

// Feeds every token of the content to each reader in turn. A reader that
// throws reads no further and the others read on, so each reads exactly
// what a pass of its own would have given it; where the tokenizer throws,
// every reader still reading stops there.
void read_content_tokens(std::string_view data, std::initializer_list<ContentTokenReader*> readers);

}  // namespace veskor::backend::exporting
