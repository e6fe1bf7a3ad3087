#pragma once

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <string>
#include <vector>

#include "export/pdf/font_metrics.hpp"
#include "export/pdf/pdf_matrix.hpp"

// Follows the graphics and text state through a content stream (q/Q, cm,
// BT/ET and the text state and positioning operators) and places every
// glyph the text-showing operators (Tj, TJ, ', ") show. Each operator is
// passed on to the subclass's hooks, which may write the stream anew.
namespace veskor::backend::exporting {

struct TextParams {
  double char_spacing = 0, word_spacing = 0, scale = 1, leading = 0, rise = 0, size = 0;
  int render = 0;
  std::string font_token;  // the Tf operand as written, e.g. "/F1"
  const FontMetrics* font = nullptr;
  bool font_set = false;
};

struct GraphicsState {
  PdfMatrix ctm;
  TextParams text;
};

// A glyph shown by an operator, in the stream's text space.
struct PlacedGlyph {
  ShownGlyph shown;
  std::size_t element = 0;  // the string it belongs to (index among the operator's TJ elements)
  PdfMatrix text_matrix;    // Tm where the glyph starts
  double advance = 0;       // how far it moves the text position, with character and word spacing
  double extent = 0;        // its width (height when written vertically) in text space
};

// A text-showing operator: its elements (the TJ array's items, or the one
// string) and glyphs, with the state it shows them in.
struct ShowOperation {
  std::string op;
  std::vector<QPDFTokenizer::Token> operands;  // without spaces and comments
  std::vector<QPDFTokenizer::Token> elements;  // strings and numbers shown
  std::vector<PlacedGlyph> glyphs;
  bool placeable = true;  // every glyph's place is known
};

class ContentWalker : public QPDFObjectHandle::TokenFilter {
 public:
  ContentWalker(QPDFObjectHandle resources, PdfMatrix ctm, FontCache& fonts, bool writing);

  void handleToken(QPDFTokenizer::Token const& token) override;
  void handleEOF() override;

  // Whether every text-showing operator could be placed and the stream read.
  bool placeable() const { return placeable_; }

 protected:
  // A text-showing operator, about to be shown: answers true when it wrote
  // the operator anew itself (else the operator is written as it stood).
  // The state is the one it shows in; line_matrix() and text_matrix() are
  // already where it leaves them.
  virtual bool on_show(std::size_t index, const ShowOperation& show) = 0;
  // After a text-showing operator written as it stood.
  virtual void after_show(std::size_t) {}
  // Any other operator, after its effect on the state.
  virtual void on_operator(std::size_t, const std::string&, const std::vector<QPDFTokenizer::Token>&) {}

  const GraphicsState& state() const { return states_.back(); }
  const PdfMatrix& line_matrix() const { return line_matrix_; }
  const PdfMatrix& text_matrix() const { return text_matrix_; }
  QPDFObjectHandle resources() const { return resources_; }
  void put(const std::string& text) {
    if (writing_) write(text);
  }

 private:
  void operate(QPDFTokenizer::Token const& token);
  void flush();
  void next_line(double tx, double ty);
  void set_font(const std::vector<QPDFTokenizer::Token>& values);
  ShowOperation shown(const std::string& op, std::vector<QPDFTokenizer::Token> values);

  QPDFObjectHandle resources_;
  FontCache& fonts_;
  bool writing_;
  bool placeable_ = true;
  std::vector<GraphicsState> states_;
  PdfMatrix line_matrix_, text_matrix_;
  std::vector<QPDFTokenizer::Token> pending_;
  std::size_t index_ = 0;
};

}  // namespace veskor::backend::exporting
