/*
 * Implements ContentWalker, a qpdf token filter that tracks the graphics and text state while a
 * content stream is tokenized. handleToken holds operand tokens in pending_ until an operator word
 * arrives. operate then applies that operator to the state stack and the line and text matrices,
 * passes it to the subclass hooks, and, when writing, flushes the held tokens and the operator to
 * the output. A text-showing operator becomes a ShowOperation whose glyphs are placed one by one
 * through the current font's metrics, and each glyph advances the text matrix. A bad token, or a
 * string shown with no known font, marks the whole stream unplaceable.
 */
#include "export/pdf/text_state.hpp"

#include <charconv>

namespace veskor::backend::exporting {
namespace {

using Token = QPDFTokenizer::Token;

bool is_number(const Token& t) {
  return t.getType() == QPDFTokenizer::tt_integer || t.getType() == QPDFTokenizer::tt_real;
}

double number(const Token& t) {
  std::string_view text = t.getValue();
  // from_chars does not accept a leading plus, which PDF numbers may carry, so the plus is dropped
  // first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // Unreadable or infinite values read as 0 rather than failing the stream.
  return result.ec == std::errc() && std::isfinite(value) ? value : 0;
}

// The last `count` operands when they are all numbers.
bool numbers(const std::vector<Token>& values, std::size_t count, double* out) {
  // Operands come before their operator, so the operator's own are the last count tokens, and
  // earlier strays are ignored. With values [/F1 12 0 0 1 5 5] and count 6, the six numbers are
  // read from index 1.
  if (values.size() < count) return false;
  const std::size_t first = values.size() - count;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_number(values[first + i])) return false;
    out[i] = number(values[first + i]);
  }
  return true;
}

}  // namespace

ContentWalker::ContentWalker(QPDFObjectHandle resources, PdfMatrix ctm, FontCache& fonts, bool writing)
    : resources_(resources), fonts_(fonts), writing_(writing) {
  // The stack starts with the given CTM and default text parameters. Q never pops this base entry.
  states_.push_back({ctm, {}});
}

void ContentWalker::handleToken(Token const& token) {
  switch (token.getType()) {
    case QPDFTokenizer::tt_bad:
      // A bad token makes the stream unplaceable but is still held, so a writing walk passes it
      // through.
      placeable_ = false;
      pending_.push_back(token);
      break;
    case QPDFTokenizer::tt_word: operate(token); break;
    default: pending_.push_back(token); break;
  }
}

void ContentWalker::handleEOF() { flush(); }

void ContentWalker::flush() {
  if (writing_) {
    for (const Token& t : pending_) writeToken(t);
  }
  pending_.clear();
}

void ContentWalker::next_line(double tx, double ty) {
  // The move is made in the current line's own coordinates, and the text matrix restarts at the
  // new line.
  line_matrix_ = PdfMatrix::translation(tx, ty) * line_matrix_;
  text_matrix_ = line_matrix_;
}

void ContentWalker::set_font(const std::vector<Token>& values) {
  // Tf needs a name followed by a number as its last two operands; otherwise the previous font and
  // size stay.
  if (values.size() < 2 || values[values.size() - 2].getType() != QPDFTokenizer::tt_name || !is_number(values.back())) return;
  TextParams& text = states_.back().text;
  text.font_token = values[values.size() - 2].getRawValue();
  text.size = number(values.back());
  text.font_set = true;
  // The metrics are cleared before the lookup. A name missing from /Font therefore leaves font_set
  // true with no metrics, and shown() then treats every non-empty string as unplaceable.
  text.font = nullptr;
  QPDFObjectHandle fonts = resources_.isDictionary() ? resources_.getKey("/Font") : QPDFObjectHandle::newNull();
  const std::string name = values[values.size() - 2].getValue();
  if (fonts.isDictionary() && fonts.hasKey(name)) text.font = fonts_.get(fonts.getKey(name));
}

ShowOperation ContentWalker::shown(const std::string& op, std::vector<Token> values) {
  ShowOperation show;
  show.op = op;
  show.operands = std::move(values);
  if (op == "TJ") {
    // Only items between the brackets count. Strings and kerning numbers keep their order, and
    // glyphs refer back to them by that index.
    bool inside = false;
    for (const Token& t : show.operands) {
      if (t.getType() == QPDFTokenizer::tt_array_open) inside = true;
      else if (t.getType() == QPDFTokenizer::tt_array_close) inside = false;
      else if (inside && (t.getType() == QPDFTokenizer::tt_string || is_number(t))) show.elements.push_back(t);
    }
  } else if (!show.operands.empty() && show.operands.back().getType() == QPDFTokenizer::tt_string) {
    show.elements.push_back(show.operands.back());
  }
  const TextParams& text = state().text;
  const FontMetrics* font = text.font;
  if (!font) {
    bool any = false;
    // Without metrics no glyph can be placed, yet an operator whose strings are all empty draws
    // nothing and stays placeable.
    for (const Token& t : show.elements) any = any || (t.getType() == QPDFTokenizer::tt_string && !t.getValue().empty());
    show.placeable = !any;
    return show;
  }
  const bool vertical = font->vertical();
  for (std::size_t e = 0; e < show.elements.size(); ++e) {
    const Token& element = show.elements[e];
    if (is_number(element)) {
      // TJ numbers are thousandths of a unit, subtracted from the position: -250 at size 12 moves
      // 3 units forward, which is then scaled by Tz when the writing is horizontal.
      const double shift = -number(element) / 1000.0 * text.size;
      text_matrix_ = vertical ? PdfMatrix::translation(0, shift) * text_matrix_
                              : PdfMatrix::translation(shift * text.scale, 0) * text_matrix_;
      continue;
    }
    const std::string bytes = element.getValue();
    for (const ShownGlyph& g : font->glyphs(bytes)) {
      PlacedGlyph placed;
      placed.shown = g;
      placed.element = e;
      placed.text_matrix = text_matrix_;
      // Word spacing is added only to glyphs the font reports as word spaces.
      const double spacing = text.char_spacing + (g.word_space ? text.word_spacing : 0);
      if (vertical) {
        // Vertical writing moves down the page, so the advance is negative. Horizontal scaling
        // does not apply here.
        placed.advance = -font->vertical_advance() * text.size + spacing;
        placed.extent = font->vertical_advance() * text.size;
        text_matrix_ = PdfMatrix::translation(0, placed.advance) * text_matrix_;
      } else {
        // With width 0.5, size 10, character spacing 1 and scale 1, the advance is 6 and the
        // extent is 5.
        placed.advance = (g.width * text.size + spacing) * text.scale;
        placed.extent = g.width * text.size * text.scale;
        text_matrix_ = PdfMatrix::translation(placed.advance, 0) * text_matrix_;
      }
      show.glyphs.push_back(placed);
    }
  }
  return show;
}

void ContentWalker::operate(Token const& token) {
  const std::string& op = token.getValue();
  std::vector<Token> values;
  // Spaces and comments are left out of the operands the code reads, but they stay in pending_ so
  // a writing walk reproduces them.
  for (const Token& t : pending_) {
    if (t.getType() != QPDFTokenizer::tt_space && t.getType() != QPDFTokenizer::tt_comment) values.push_back(t);
  }
  // Every operator takes the next index, whether it shows text or not, so the hooks see one
  // numbering for the whole stream.
  const std::size_t index = index_++;
  GraphicsState& gs = states_.back();
  TextParams& text = gs.text;
  double n[6];
  if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
    // For ", the string comes last and the two numbers before it are word spacing and then
    // character spacing. They are set before the line move and before the show.
    if (op == "\"" && numbers(std::vector<Token>(values.begin(), values.end() - (values.empty() ? 0 : 1)), 2, n)) {
      text.word_spacing = n[0];
      text.char_spacing = n[1];
    }
    // ' and " first move to the next line by the current leading, as T* would.
    if (op == "'" || op == "\"") next_line(0, -text.leading);
    const ShowOperation show = shown(op, std::move(values));
    if (!show.placeable) placeable_ = false;
    // When the hook wrote the operator itself, the original operands and operator are dropped
    // unwritten.
    if (on_show(index, show)) {
      pending_.clear();
      return;
    }
    flush();
    if (writing_) writeToken(token);
    after_show(index);
    return;
  }
  if (op == "q") {
    // q copies the whole top state, text parameters included. The line and text matrices live
    // outside the stack and are not saved.
    states_.push_back(states_.back());
  } else if (op == "Q") {
    if (states_.size() > 1) states_.pop_back();
  } else if (op == "cm") {
    // The new matrix is applied before the current CTM, so it acts in the current user space.
    if (numbers(values, 6, n)) gs.ctm = PdfMatrix{n[0], n[1], n[2], n[3], n[4], n[5]} * gs.ctm;
  } else if (op == "BT") {
    // BT resets both matrices to identity. ET needs no handling, since the matrices matter only
    // inside a text object.
    line_matrix_ = text_matrix_ = PdfMatrix{};
  } else if (op == "Tc") {
    if (numbers(values, 1, n)) text.char_spacing = n[0];
  } else if (op == "Tw") {
    if (numbers(values, 1, n)) text.word_spacing = n[0];
  } else if (op == "Tz") {
    // Tz is a percentage: 50 becomes a scale of 0.5.
    if (numbers(values, 1, n)) text.scale = n[0] / 100.0;
  } else if (op == "TL") {
    if (numbers(values, 1, n)) text.leading = n[0];
  } else if (op == "Ts") {
    if (numbers(values, 1, n)) text.rise = n[0];
  } else if (op == "Tr") {
    // A mode outside 0 to 7 falls back to 0.
    if (numbers(values, 1, n)) text.render = n[0] >= 0 && n[0] <= 7 ? static_cast<int>(n[0]) : 0;
  } else if (op == "Tf") {
    set_font(values);
  } else if (op == "Td") {
    if (numbers(values, 2, n)) next_line(n[0], n[1]);
  } else if (op == "TD") {
    if (numbers(values, 2, n)) {
      // TD also sets the leading to minus its vertical move, so 0 -14 TD gives a leading of 14 for
      // later T* and ' operators.
      text.leading = -n[1];
      next_line(n[0], n[1]);
    }
  } else if (op == "Tm") {
    if (numbers(values, 6, n)) line_matrix_ = text_matrix_ = PdfMatrix{n[0], n[1], n[2], n[3], n[4], n[5]};
  } else if (op == "T*") {
    next_line(0, -text.leading);
  }
  // The hook runs after the state has changed and before the operands and the operator are
  // written, so anything it puts comes first.
  on_operator(index, op, values);
  flush();
  if (writing_) writeToken(token);
}

}  // namespace veskor::backend::exporting
