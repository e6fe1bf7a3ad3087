#include "extraction/rtf_text.hpp"

#include <map>
#include <string>
#include <vector>

#include "extraction/rtf_vocabulary.hpp"
#include "extraction/text_encoding.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

constexpr std::size_t kMaxDepth = 512;

struct GroupState {
  bool hidden = false;
  bool in_font_table = false;
  int skip_after_unicode = 1;  // \ucN
  std::string codepage;        // empty: the document's
};

class RtfReader {
 public:
  explicit RtfReader(std::string_view in) : in_(in) {}

  // False when the input is not well-formed RTF.
  bool run() {
    std::vector<GroupState> stack{GroupState{}};
    std::size_t pending_skip = 0;
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        ++pos_;
        if (stack.size() >= kMaxDepth) return false;
        stack.push_back(stack.back());
        pending_skip = 0;
        group_start_ = true;
        continue;
      }
      if (c == '}') {
        ++pos_;
        flush();
        if (stack.size() <= 1) return false;
        stack.pop_back();
        pending_skip = 0;
        if (stack.size() == 1) closed_ = true;
        continue;
      }
      if (closed_) {
        // Writers end the file with a line break (or NUL padding) after the
        // closing brace; any other text after it means a damaged file.
        if (!is_trailing_filler(c)) return false;
        ++pos_;
        continue;
      }
      GroupState& state = stack.back();
      const bool first_in_group = group_start_;
      group_start_ = false;
      if (c == '\\') {
        if (!control(state, first_in_group, pending_skip)) return false;
        continue;
      }
      ++pos_;
      if (c == '\r' || c == '\n') continue;
      if (pending_skip > 0) { --pending_skip; continue; }
      if (!state.hidden) emit_byte(static_cast<unsigned char>(c), state);
      if (state.in_font_table && c == ';') font_ = -1;
    }
    flush();
    return closed_ && stack.size() == 1;
  }

  std::string text() { return std::move(out_); }

 private:
  bool control(GroupState& state, bool first_in_group, std::size_t& pending_skip) {
    RtfControl token;
    if (!read_rtf_control(in_, pos_, token)) return false;
    if (token.word.empty()) {
      const char c = token.symbol;
      if (c == '\'') {
        if (pending_skip > 0) { --pending_skip; return true; }
        if (!state.hidden) emit_byte(static_cast<unsigned char>(token.param), state);
        return true;
      }
      if (pending_skip > 0) { --pending_skip; return true; }
      if (c == '*') {
        if (first_in_group) state.hidden = true;  // an optional destination this reader does not know
        return true;
      }
      if (state.hidden) return true;
      if (c == '\\' || c == '{' || c == '}') emit_byte(static_cast<unsigned char>(c), state);
      else if (c == '~') emit_utf8("\xC2\xA0");
      else if (c == '_') emit_utf8("\xE2\x80\x91");
      else if (c == '\n' || c == '\r') emit_utf8("\n");  // a backslash before a line break is \par
      return true;  // "\-" (optional hyphen) and others show nothing
    }
    const std::string& word = token.word;
    const bool has_param = token.has_param;
    const long param = token.param;
    if (word == "bin") return true;  // its data was read with it
    if (pending_skip > 0) { --pending_skip; return true; }
    if (first_in_group) {
      if (is_hidden_destination(word)) state.hidden = true;
      if (word == "fonttbl") state.in_font_table = true;
    }
    if (state.in_font_table) {
      if (word == "f") font_ = static_cast<int>(param);
      else if (word == "fcharset" && font_ >= 0) font_pages_[font_] = codepage_of_charset(static_cast<int>(param));
      return true;
    }
    if (word == "ansicpg" && has_param && param > 0) document_page_ = "CP" + std::to_string(param);
    else if (word == "mac") document_page_ = "MACINTOSH";
    else if (word == "pc") document_page_ = "CP437";
    else if (word == "pca") document_page_ = "CP850";
    else if (word == "uc" && has_param && param >= 0 && param < 16) state.skip_after_unicode = static_cast<int>(param);
    else if (word == "f") {
      flush();
      const auto it = font_pages_.find(static_cast<int>(param));
      state.codepage = it == font_pages_.end() ? std::string() : it->second;
    }
    if (state.hidden) return true;
    if (word == "u" && has_param) {
      emit_code_unit(static_cast<char16_t>(param < 0 ? param + 65536 : param));
      pending_skip = static_cast<std::size_t>(state.skip_after_unicode);
    } else if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      emit_utf8("\n");
    } else if (word == "tab" || word == "cell") {
      emit_utf8("\t");
    } else if (word == "emdash") emit_utf8("\xE2\x80\x94");
    else if (word == "endash") emit_utf8("\xE2\x80\x93");
    else if (word == "bullet") emit_utf8("\xE2\x80\xA2");
    else if (word == "lquote") emit_utf8("\xE2\x80\x98");
    else if (word == "rquote") emit_utf8("\xE2\x80\x99");
    else if (word == "ldblquote") emit_utf8("\xE2\x80\x9C");
    else if (word == "rdblquote") emit_utf8("\xE2\x80\x9D");
    return true;
  }

  void emit_byte(unsigned char byte, const GroupState& state) {
    const std::string& page = state.codepage.empty() ? document_page_ : state.codepage;
    if (page != pending_page_) flush();
    pending_page_ = page;
    pending_.push_back(static_cast<char>(byte));
  }

  void emit_utf8(std::string_view text) {
    flush();
    out_ += text;
  }

  void emit_code_unit(char16_t unit) {
    flush_bytes();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (high_surrogate_) out_ += "\xEF\xBF\xBD";
      high_surrogate_ = unit;
      return;
    }
    char32_t cp = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (!high_surrogate_) { out_ += "\xEF\xBF\xBD"; return; }
      cp = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
      high_surrogate_ = 0;
    } else if (high_surrogate_) {
      out_ += "\xEF\xBF\xBD";
      high_surrogate_ = 0;
    }
    if (cp == 0) return;
    util::append_utf8(out_, cp);
  }

  void flush_bytes() {
    if (pending_.empty()) return;
    auto converted = convert_to_utf8(pending_, pending_page_);
    if (!converted) converted = convert_to_utf8(pending_, "WINDOWS-1252");
    out_ += converted ? *converted : std::string("\xEF\xBF\xBD");
    pending_.clear();
  }

  void flush() {
    flush_bytes();
    if (high_surrogate_) {
      out_ += "\xEF\xBF\xBD";
      high_surrogate_ = 0;
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  bool group_start_ = false;
  bool closed_ = false;
  std::string out_;
  std::string pending_;
  std::string pending_page_;
  std::string document_page_ = "CP1252";
  char16_t high_surrogate_ = 0;
  int font_ = -1;
  std::map<int, std::string> font_pages_;
};

}  // namespace

ExtractionResult extract_rtf(std::string_view bytes, const ExtractionLimits&) {
  if (bytes.substr(0, 5) != "{\\rtf") return ExtractionResult::fail(kExtractionFailed, "The file is not an RTF document.");
  RtfReader reader(bytes);
  if (!reader.run()) return ExtractionResult::fail(kExtractionFailed, "The RTF document is damaged or incomplete.");
  ExtractedDocument document;
  document.text = reader.text();
  document.extraction_method = "rtf";
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
