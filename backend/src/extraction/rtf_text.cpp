#include "extraction/rtf_text.hpp"

#include <map>
#include <string>
#include <vector>

#include "extraction/office_parts.hpp"
#include "extraction/rtf_vocabulary.hpp"
#include "extraction/text_encoding.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

constexpr std::size_t kMaxDepth = 512;

struct GroupState {
  bool hidden = false;
  bool in_font_table = false;
  bool in_info = false;      // inside the document information
  bool field = false;        // inside one of its text fields
  bool field_root = false;   // the group that holds the field
  bool ansi_version = false;  // \upr: the ANSI twin of a Unicode field
  bool instruction = false;  // a field instruction (\fldinst), up to its result
  int skip_after_unicode = 1;  // \ucN
  std::string codepage;        // empty: the document's
};

// Whether the group's characters are read: body text, or the text of a
// document information field (its Unicode version where it has two).
bool shows(const GroupState& state) {
  if (state.instruction) return false;
  return !state.hidden || (state.field && !state.ansi_version);
}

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
        flush();  // a character never runs over a group's edge, at its start as at its end
        if (stack.size() >= kMaxDepth) return false;
        stack.push_back(stack.back());
        stack.back().field_root = false;
        pending_skip = 0;
        group_start_ = true;
        continue;
      }
      if (c == '}') {
        ++pos_;
        flush();
        if (stack.size() <= 1) return false;
        if (stack.back().field_root) finish_field();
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
      if (c == '\r' || c == '\n') {  // line breaks of the source are no text, and start nothing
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
      if (pending_skip > 0) { --pending_skip; continue; }
      if (shows(state)) emit_byte(static_cast<unsigned char>(c), state);
      if (state.in_font_table && c == ';') font_ = -1;
    }
    flush();
    return closed_ && stack.size() == 1;
  }

  // The body, then the document information's text fields, one a line,
  // after an empty line.
  std::string text() {
    if (has_visible_text(info_)) out_ += "\n" + info_;
    return std::move(out_);
  }

 private:
  bool control(GroupState& state, bool first_in_group, std::size_t& pending_skip) {
    RtfControl token;
    if (!read_rtf_control(in_, pos_, token)) return false;
    if (token.word.empty()) {
      const char c = token.symbol;
      if (c == '\'') {
        if (pending_skip > 0) { --pending_skip; return true; }
        if (shows(state)) emit_byte(static_cast<unsigned char>(token.param), state);
        return true;
      }
      if (pending_skip > 0) { --pending_skip; return true; }
      if (c == '*') {
        if (first_in_group) {
          state.hidden = true;  // an optional destination this reader does not know
          group_start_ = true;  // whose name comes next
        }
        return true;
      }
      if (!shows(state)) return true;
      if (c == '\\' || c == '{' || c == '}') emit_byte(static_cast<unsigned char>(c), state);
      else if (c == '~') emit_utf8("\xC2\xA0", state);
      else if (c == '_') emit_utf8("\xE2\x80\x91", state);
      else if ((c == '\n' || c == '\r') && !state.hidden) emit_utf8("\n", state);  // a backslash before a line break is \par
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
      if (word == "info") state.in_info = true;
      if (word == "upr") state.ansi_version = true;
      if (word == "ud") state.ansi_version = false;
      if (state.in_info && is_info_text_field(word)) {
        state.field = true;
        state.field_root = true;
      }
    }
    // A field's instruction is no text, wherever it starts; its result is.
    if (word == "fldinst") state.instruction = true;
    if (word == "fldrslt") state.instruction = false;
    if (state.in_font_table) {
      if (word == "f") font_ = static_cast<int>(param);
      else if (word == "fcharset" && font_ >= 0) font_pages_[font_] = codepage_of_charset(static_cast<int>(param));
      return true;
    }
    if (word == "ansicpg" && has_param && param > 0) document_page_ = codepage_of_ansicpg(param);
    else if (word == "mac") document_page_ = "MACINTOSH";
    else if (word == "pc") document_page_ = "CP437";
    else if (word == "pca") document_page_ = "CP850";
    else if (word == "uc" && has_param && param >= 0 && param < 16) state.skip_after_unicode = static_cast<int>(param);
    else if (word == "f") {
      flush();
      const auto it = font_pages_.find(static_cast<int>(param));
      state.codepage = it == font_pages_.end() ? std::string() : it->second;
    }
    if (!shows(state)) return true;
    if (word == "u" && has_param) {
      emit_code_unit(static_cast<char16_t>(param < 0 ? param + 65536 : param), state);
      pending_skip = static_cast<std::size_t>(state.skip_after_unicode);
      return true;
    }
    if (state.hidden) return true;  // a field of the document information holds characters only
    if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
      emit_utf8("\n", state);
    } else if (word == "tab" || word == "cell") {
      emit_utf8("\t", state);
    } else if (word == "emdash") emit_utf8("\xE2\x80\x94", state);
    else if (word == "endash") emit_utf8("\xE2\x80\x93", state);
    else if (word == "bullet") emit_utf8("\xE2\x80\xA2", state);
    else if (word == "lquote") emit_utf8("\xE2\x80\x98", state);
    else if (word == "rquote") emit_utf8("\xE2\x80\x99", state);
    else if (word == "ldblquote") emit_utf8("\xE2\x80\x9C", state);
    else if (word == "rdblquote") emit_utf8("\xE2\x80\x9D", state);
    return true;
  }

  // Text goes to the body or to the field being read; pending bytes are
  // written out before the target changes.
  void select(const GroupState& state) {
    if (state.hidden == to_field_) return;
    flush();
    to_field_ = state.hidden;
  }

  std::string& sink() { return to_field_ ? field_ : out_; }

  void finish_field() {
    flush();
    if (has_visible_text(field_)) info_ += field_ + "\n";
    field_.clear();
  }

  void emit_byte(unsigned char byte, const GroupState& state) {
    select(state);
    const std::string& page = state.codepage.empty() ? document_page_ : state.codepage;
    // A high surrogate that no low one follows is a character of its own.
    if (page != pending_page_ || high_surrogate_) flush();
    pending_page_ = page;
    pending_.push_back(static_cast<char>(byte));
  }

  void emit_utf8(std::string_view text, const GroupState& state) {
    select(state);
    flush();
    sink() += text;
  }

  void emit_code_unit(char16_t unit, const GroupState& state) {
    select(state);
    flush_bytes();
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (high_surrogate_) sink() += "\xEF\xBF\xBD";
      high_surrogate_ = unit;
      return;
    }
    char32_t cp = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (!high_surrogate_) { sink() += "\xEF\xBF\xBD"; return; }
      cp = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
      high_surrogate_ = 0;
    } else if (high_surrogate_) {
      sink() += "\xEF\xBF\xBD";
      high_surrogate_ = 0;
    }
    if (cp == 0) return;
    util::append_utf8(sink(), cp);
  }

  void flush_bytes() {
    if (pending_.empty()) return;
    if (is_double_byte_codepage(pending_page_)) {
      // A pair the page lacks costs only itself.
      auto converted = convert_double_byte_to_utf8(pending_, pending_page_);
      sink() += converted ? *converted : converted_or_replacement(pending_);
    } else {
      // One byte a character: a byte the page does not define costs only itself.
      auto converted = convert_to_utf8(pending_, pending_page_);
      if (converted) sink() += *converted;
      else for (const char byte : pending_) sink() += converted_or_replacement(std::string(1, byte));
    }
    pending_.clear();
  }

  std::string converted_or_replacement(const std::string& bytes) const {
    auto converted = convert_to_utf8(bytes, pending_page_);
    if (!converted) converted = convert_to_utf8(bytes, "WINDOWS-1252");
    return converted ? *converted : std::string("\xEF\xBF\xBD");
  }

  void flush() {
    flush_bytes();
    if (high_surrogate_) {
      sink() += "\xEF\xBF\xBD";
      high_surrogate_ = 0;
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  bool group_start_ = false;
  bool closed_ = false;
  std::string out_;
  std::string field_;  // the document information field being read
  std::string info_;   // the fields read so far, one a line
  bool to_field_ = false;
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
