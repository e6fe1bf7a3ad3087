#include "export/pdf/shown_text.hpp"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "export/pdf/cmap_codes.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/content_tokens.hpp"
#include "export/pdf/font_encoding.hpp"
#include "export/pdf/pdf_matrix.hpp"
#include "export/pdf/to_unicode.hpp"
#include "export/text_decoding.hpp"

namespace veskor::backend::exporting {

namespace {

// /Differences items one font reads at most (its 256 codes and the numbers
// between them leave room to spare).
constexpr int kMaxDifferences = 1024;
// Fonts of one resource name a string is read through at most.
constexpr std::size_t kMaxFontsPerName = 8;
// Numbers an operator that places text takes at most (Tm and cm take six).
constexpr std::size_t kMaxOperands = 6;
// Characters a show holds at most to be read on with its neighbours (text
// set glyph by glyph, or by a pair of glyphs).
constexpr std::size_t kMaxGlyphShow = 2;

// Characters of UTF-8 text (its bytes that begin one).
std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::string name_of(QPDFObjectHandle object) { return object.isName() ? object.getName() : std::string(); }

}  // namespace

class ShownText::Font {
 public:
  Font(QPDFObjectHandle font, DecodeBudget& budget) {
    if (!font.isDictionary()) return;
    if (QPDFObjectHandle to_unicode = font.getKey("/ToUnicode"); to_unicode.isStream()) {
      if (auto data = bounded_stream_data(to_unicode, budget)) to_unicode_ = ToUnicodeMap::parse(*data);
    }
    if (name_of(font.getKey("/Subtype")) == "/Type0") {
      composite_ = true;
      QPDFObjectHandle encoding = font.getKey("/Encoding");
      const std::string name = name_of(encoding);
      // A predefined CMap of Unicode codes reads as UTF-16.
      unicode_codes_ = name.find("UCS2") != std::string::npos || name.find("UTF16") != std::string::npos;
      if (encoding.isStream()) {
        if (auto data = bounded_stream_data(encoding, budget)) {
          if (auto parsed = CMapCodes::parse(*data)) codes_ = *parsed;
        }
      }
      return;
    }
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    names_ = named_encoding(encoding.isName() ? encoding.getName() : name_of(encoding.isDictionary() ? encoding.getKey("/BaseEncoding") : encoding),
                            win_ansi_names());
    QPDFObjectHandle differences = encoding.isDictionary() ? encoding.getKey("/Differences") : QPDFObjectHandle::newNull();
    std::size_t code = 256;
    for (int i = 0; differences.isArray() && i < std::min(differences.getArrayNItems(), kMaxDifferences); ++i) {
      QPDFObjectHandle item = differences.getArrayItem(i);
      if (item.isInteger()) {
        const long long value = item.getIntValue();
        code = value >= 0 && value < 256 ? static_cast<std::size_t>(value) : 256;
      } else if (item.isName() && code < 256) {
        names_[code++] = item.getName().substr(1);
      }
    }
  }

  // The string as the font reads it: through its ToUnicode CMap (where it
  // maps a code, else by the glyph's name), and by its glyphs' names alone.
  void read(const std::string& bytes, std::string& unicode, std::string& glyphs) const {
    std::string_view rest(bytes);
    while (!rest.empty()) {
      int length = 1;
      std::uint32_t code = static_cast<unsigned char>(rest[0]);
      if (composite_) {
        const CMapCodes::Code next = codes_.next(rest);
        length = std::max(1, std::min<int>(next.length, static_cast<int>(rest.size())));
        code = next.code;
      }
      std::string by_glyph;
      if (!composite_) {
        by_glyph = glyph_name_text(names_[code & 0xFF]);
      } else if (unicode_codes_) {
        by_glyph = utf16_to_utf8(rest.substr(0, static_cast<std::size_t>(length)), Utf16Order::BigEndian);
      }
      std::optional<std::string> mapped = to_unicode_ ? to_unicode_->text_of(length, code) : std::nullopt;
      unicode += mapped ? *mapped : by_glyph;
      glyphs += by_glyph;
      rest.remove_prefix(static_cast<std::size_t>(length));
    }
  }

 private:
  bool composite_ = false;
  bool unicode_codes_ = false;
  CMapCodes codes_ = CMapCodes::identity();
  GlyphNames names_;
  std::optional<ToUnicodeMap> to_unicode_;
};

ShownText::ShownText(QPDF& pdf, DecodeBudget& budget) : pdf_(pdf), budget_(budget) {}
ShownText::~ShownText() = default;

namespace {

// One reading of the content: a line per text object, the pieces of a
// show glued where either is a single character (text set glyph by glyph).
struct Reading {
  std::string text;
  std::size_t last_piece = 0;

  void add(const std::string& piece) {
    if (piece.empty()) return;
    if (last_piece > 1 && piece.size() > 1 && !text.empty() && text.back() != '\n') text += ' ';
    text += piece;
    last_piece = piece.size();
  }
  void end_line() {
    if (!text.empty() && text.back() != '\n') text += '\n';
    last_piece = 0;
  }
};

// Shows of a glyph or two in a row (text set glyph by glyph, a letter a
// text object or a show of its own, along a turned baseline or not) read
// on as one, as a reader that orders glyphs by where they stand does. Kept
// twice: the shows run together, and with a space where the text moves
// back or onto another line or a TJ leaves a word's gap. A run is given
// only where it reads otherwise than the per-object reading (across text
// objects, or shows the reading keeps apart).
struct Flow {
  std::string glued, spaced;
  std::size_t shows = 0;
  std::size_t object = 0;   // the text object of the last show
  std::size_t last_piece = 0;
  bool new_reading = false;  // reads otherwise than the per-object reading

  // A show's text with a space at a word's gap (`text`), and without
  // (`run`), in text object `at`; the run is closed into `out` first where
  // the show holds more than a glyph or two.
  void add(const std::string& text, const std::string& run, bool apart, std::size_t at, std::string& out) {
    if (run.empty()) return;
    if (characters(run) > kMaxGlyphShow) {
      close(out);
      return;
    }
    if (shows > 0) new_reading = new_reading || at != object || (last_piece > 1 && run.size() > 1);
    new_reading = new_reading || text.size() != run.size();
    if (apart && !spaced.empty() && spaced.back() != ' ') spaced += ' ';
    spaced += text;
    glued += run;
    ++shows;
    object = at;
    last_piece = run.size();
  }

  void close(std::string& out) {
    if (shows > 1 && new_reading) {
      out += glued;
      out += '\n';
      if (spaced.size() != glued.size()) {
        out += spaced;
        out += '\n';
      }
    }
    glued.clear();
    spaced.clear();
    shows = 0;
    new_reading = false;
  }
};

// Where text stands between shows: the text and graphics matrices as the
// operators set them (advances by the glyphs' widths are not followed; a
// show that is not moved on from stays in line with the one before).
class Placement {
 public:
  // Whether `op` is read with its numbers (the last `n` of `operands`).
  static bool takes_numbers(const std::string& op) {
    return op == "cm" || op == "Tm" || op == "Td" || op == "TD" || op == "TL" || op == "Tf";
  }

  void operate(const std::string& op, const double* operands, std::size_t n) {
    if (op == "q") {
      if (saved_.size() < 256) saved_.push_back(ctm_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        ctm_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm" && n >= 6) {
      ctm_ = matrix(operands, n - 6) * ctm_;
    } else if (op == "BT") {
      line_ = {};
      moved_ = true;
    } else if (op == "Tm" && n >= 6) {
      line_ = matrix(operands, n - 6);
      moved_ = true;
    } else if ((op == "Td" || op == "TD") && n >= 2) {
      line_ = PdfMatrix::translation(operands[n - 2], operands[n - 1]) * line_;
      moved_ = true;
      if (op == "TD") leading_ = -operands[n - 1];
    } else if (op == "TL" && n >= 1) {
      leading_ = operands[n - 1];
    } else if (op == "T*" || op == "'" || op == "\"") {
      line_ = PdfMatrix::translation(0, -leading_) * line_;
      moved_ = true;
    } else if (op == "Tf" && n >= 1) {
      size_ = std::fabs(operands[n - 1]);
    }
  }

  // Whether the show about to be read stands apart from the one before it:
  // behind it along its baseline or off its line.
  bool show_stands_apart() {
    if (!moved_) return false;
    moved_ = false;
    const PdfMatrix place = line_ * ctm_;
    const PdfPoint at = place.apply(0, 0);
    const PdfPoint ahead = place.apply(1, 0), up = place.apply(0, 1);
    bool apart = true;
    if (had_show_) {
      const double dx = at.x - last_.x, dy = at.y - last_.y;
      const double along = dx * direction_.x + dy * direction_.y;
      const double across = std::fabs(-dx * direction_.y + dy * direction_.x);
      apart = !std::isfinite(along) || along <= 0 || across > 0.5 * std::max(size_ * height_, 1e-6);
    }
    had_show_ = true;
    last_ = at;
    const double dx = ahead.x - at.x, dy = ahead.y - at.y, length = std::hypot(dx, dy);
    direction_ = length > 1e-9 && std::isfinite(length) ? PdfPoint{dx / length, dy / length} : PdfPoint{1, 0};
    height_ = std::hypot(up.x - at.x, up.y - at.y);
    return apart;
  }

 private:
  static PdfMatrix matrix(const double* v, std::size_t at) {
    return {v[at], v[at + 1], v[at + 2], v[at + 3], v[at + 4], v[at + 5]};
  }

  PdfMatrix ctm_, line_;
  std::vector<PdfMatrix> saved_;
  double leading_ = 0, size_ = 0, height_ = 1;
  bool moved_ = true, had_show_ = false;
  PdfPoint last_, direction_{1, 0};
};

class ShowReader final : public ShownText::Reader {
 public:
  using Fonts = std::function<std::vector<const ShownText::Font*>(const std::string&)>;
  explicit ShowReader(Fonts fonts) : fonts_(std::move(fonts)) {}

  void read(QPDFTokenizer::Token const& token) override {
    switch (token.getType()) {
      case QPDFTokenizer::tt_string:
        pieces_.push_back(token.getValue());
        break;
      case QPDFTokenizer::tt_name:
        name_ = content_name(token);
        break;
      case QPDFTokenizer::tt_integer:
      case QPDFTokenizer::tt_real:
        if (in_array_ && is_word_gap(token)) pieces_.emplace_back();
        // Kept as written; read as numbers only by an operator that places text.
        if (!in_array_) numbers_[numbers_seen_++ % kMaxOperands] = token.getValue();
        break;
      case QPDFTokenizer::tt_array_open:
      case QPDFTokenizer::tt_array_close:
        in_array_ = token.getType() == QPDFTokenizer::tt_array_open;
        break;
      case QPDFTokenizer::tt_word:
        operate(token.getValue());
        break;
      default:
        break;
    }
  }

  // Each reading once (a font whose ToUnicode says what its glyph names
  // say reads one way), then the runs of glyphs read on as one.
  std::string text() override {
    if (stopped()) {
      try {
        std::rethrow_exception(stopped());
      } catch (const DecodeLimitExceeded&) {
        throw;
      } catch (const std::exception&) {
        // what was read up to a token qpdf gives up on stands
      }
    }
    for (Flow& flow : flows_) flow.close(joined_);
    std::string out;
    for (std::size_t i = 0; i < readings_.size(); ++i) {
      bool again = false;
      for (std::size_t k = 0; k < i && !again; ++k) again = readings_[k].text == readings_[i].text;
      if (!again) {
        out += readings_[i].text;
        out += '\n';
      }
    }
    out += joined_;
    return out;
  }

 private:
  void operate(const std::string& op) {
    if (Placement::takes_numbers(op)) {
      const std::size_t n = std::min(numbers_seen_, kMaxOperands);
      double operands[kMaxOperands];
      for (std::size_t i = 0; i < n; ++i) {
        operands[i] = std::strtod(numbers_[(numbers_seen_ - n + i) % kMaxOperands].c_str(), nullptr);
      }
      placement_.operate(op, operands, n);
    } else {
      placement_.operate(op, nullptr, 0);
    }
    numbers_seen_ = 0;
    if (op == "Tf") {
      font_ = fonts_(name_);
    } else if (op == "q") {
      if (saved_.size() < 256) saved_.push_back(font_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        font_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
      show();
    } else if (op == "ET" || op == "BT") {
      for (Reading& r : readings_) r.end_line();
      ++text_object_;
    }
    pieces_.clear();
    in_array_ = false;
  }

  void show() {
    const bool apart = placement_.show_stands_apart();
    std::size_t reading = 0;
    for (const ShownText::Font* font : font_) {
      // Each reading with a space at a word's gap, and without.
      std::string unicode, glyphs, unicode_run, glyphs_run;
      bool gap = false;
      for (const std::string& piece : pieces_) {
        if (piece.empty()) gap = true;
        if (gap && !piece.empty()) {
          unicode += ' ';
          glyphs += ' ';
          gap = false;
        }
        std::string u, g;
        font->read(piece, u, g);
        unicode += u;
        glyphs += g;
        unicode_run += u;
        glyphs_run += g;
      }
      const std::pair<const std::string*, const std::string*> texts[] = {{&unicode, &unicode_run}, {&glyphs, &glyphs_run}};
      for (const auto& [text, run] : texts) {
        if (readings_.size() <= reading) readings_.resize(reading + 1);
        if (flows_.size() <= reading) flows_.resize(reading + 1);
        flows_[reading].add(*text, *run, apart, text_object_, joined_);
        readings_[reading++].add(*text);
      }
    }
  }

  Fonts fonts_;
  std::vector<const ShownText::Font*> font_;
  std::vector<std::vector<const ShownText::Font*>> saved_;
  std::vector<std::string> pieces_;  // an empty piece: a word's gap
  std::string name_;
  bool in_array_ = false;  // a TJ array (never nested)
  std::vector<Reading> readings_;
  std::vector<Flow> flows_;  // beside readings_, one for each
  std::string joined_;       // the runs flows_ closed
  std::size_t text_object_ = 0;
  Placement placement_;
  std::string numbers_[kMaxOperands];  // the numbers before an operator, the last kMaxOperands
  std::size_t numbers_seen_ = 0;
};

}  // namespace

const ShownText::Font* ShownText::font(QPDFObjectHandle dictionary) {
  if (!dictionary.isDictionary()) return nullptr;
  const QPDFObjGen id = dictionary.getObjGen();
  if (id.isIndirect()) {
    auto found = fonts_.find(id);
    if (found == fonts_.end()) found = fonts_.emplace(id, std::make_unique<Font>(dictionary, budget_)).first;
    return found->second.get();
  }
  const void* identity = dictionary.getObjectPtr();
  auto found = direct_fonts_.find(identity);
  if (found == direct_fonts_.end()) {
    found = direct_fonts_.emplace(identity, std::make_pair(dictionary, std::make_unique<Font>(dictionary, budget_))).first;
  }
  return found->second.second.get();
}

std::vector<const ShownText::Font*> ShownText::fonts_named(const std::string& name, QPDFObjectHandle resources) {
  QPDFObjectHandle own = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle::newNull();
  if (own.isDictionary() && own.getKey("/" + name).isDictionary()) {
    if (const Font* f = font(own.getKey("/" + name))) return {f};
  }
  // Not among the resources (a form without its own, resources damaged):
  // every font the file keeps under that name.
  if (!by_name_read_) {
    by_name_read_ = true;
    std::set<QPDFObjGen> seen;
    for (QPDFObjectHandle object : pdf_.getAllObjects()) {
      QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
      if (!dict.isDictionary()) continue;
      std::vector<QPDFObjectHandle> font_maps = {dict.getKey("/Font")};
      if (dict.getKey("/Resources").isDictionary()) font_maps.push_back(dict.getKey("/Resources").getKey("/Font"));
      for (QPDFObjectHandle map : font_maps) {
        if (!map.isDictionary() || (map.isIndirect() && !seen.insert(map.getObjGen()).second)) continue;
        for (const std::string& key : map.getKeys()) {
          std::vector<QPDFObjectHandle>& named = by_name_[key.substr(1)];
          if (named.size() < kMaxFontsPerName && map.getKey(key).isDictionary()) named.push_back(map.getKey(key));
        }
      }
    }
  }
  std::vector<const Font*> out;
  const auto named = by_name_.find(name);
  for (QPDFObjectHandle f : named == by_name_.end() ? std::vector<QPDFObjectHandle>{} : named->second) {
    if (const Font* decoded = font(f)) out.push_back(decoded);
  }
  return out;
}

std::string ShownText::of(std::string_view content, QPDFObjectHandle resources) {
  const std::unique_ptr<Reader> shown = reader(resources);
  read_content_tokens(content, {shown.get()});
  return shown->text();
}

std::unique_ptr<ShownText::Reader> ShownText::reader(QPDFObjectHandle resources) {
  return std::make_unique<ShowReader>([this, resources](const std::string& name) { return fonts_named(name, resources); });
}

}  // namespace veskor::backend::exporting
