#include "export/pdf/content_token_readers.hpp"

#include <qpdf/Pl_QPDFTokenizer.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <vector>

namespace veskor::backend::exporting {

// Hands each token to the readers still reading; ends the pass once none is.
class ContentTokenPass : public QPDFObjectHandle::TokenFilter {
 public:
  // Thrown to end a pass no reader reads any more.
  struct Done {};

  explicit ContentTokenPass(std::initializer_list<ContentTokenReader*> readers) : readers_(readers) {}

  void handleToken(QPDFTokenizer::Token const& token) override {
    bool reading = false;
    for (ContentTokenReader* reader : readers_) {
      if (reader->stopped_) continue;
      try {
        reader->read(token);
        reading = true;
      } catch (...) {
        reader->stopped_ = std::current_exception();
      }
    }
    if (!reading) throw Done{};
  }

  void stop_all(const std::exception_ptr& error) {
    for (ContentTokenReader* reader : readers_) {
      if (!reader->stopped_) reader->stopped_ = error;
    }
  }

 private:
  std::vector<ContentTokenReader*> readers_;
};

void read_content_tokens(std::string_view data, std::initializer_list<ContentTokenReader*> readers) {
  ContentTokenPass pass(readers);
  try {
    Pl_QPDFTokenizer tokenizer("content", &pass);
    tokenizer.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    tokenizer.finish();
  } catch (const ContentTokenPass::Done&) {
    // every reader has stopped
  } catch (...) {
    pass.stop_all(std::current_exception());
  }
}

}  // namespace veskor::backend::exporting
