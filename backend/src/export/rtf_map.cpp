#include "export/rtf_map.hpp"

#include <array>
#include <map>

#include "extraction/office_parts.hpp"
#include "extraction/rtf_vocabulary.hpp"
#include "extraction/text_encoding.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::exporting {
namespace {

// Nesting deeper than this makes run() fail instead of growing the stack further.
constexpr std::size_t kMaxDepth = 512;

// Hidden destinations that hold encoded data rather than text.
constexpr std::array<std::string_view, 6> kDataDestinations{"pict", "objdata", "datastore", "themedata",
                                                            "colorschememapping", "nonshppict"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, const std::string& word) {
  for (auto name : names) {
    if (word == name) return true;
  }
  return false;
}

// U+FFFD in UTF-8: it stands for a byte or code unit that could not be read.
constexpr const char* kReplacementChar = "\xEF\xBF\xBD";

// Each '{' pushes a copy of the enclosing group's state, so a flag set at a group's start holds
// through its nested groups. The root flags are cleared in the copy so that only the group that
// set them ends the field or instruction.
struct GroupState {
  bool hidden = false;
  bool data = false;
  bool in_font_table = false;
  bool in_info = false;       // inside the document information
  bool field = false;         // inside one of its text fields
  bool field_root = false;    // the group that holds the field
  bool author = false;        // the field names who wrote or saved the document
  bool ansi_version = false;  // \upr: the ANSI twin of a Unicode field
  bool instruction = false;   // a field instruction (\fldinst), up to its result
  bool instruction_root = false;  // the group that holds a field instruction
  bool bookmark = false;      // a bookmark's name (\bkmkstart, \bkmkend)
  int skip_after_unicode = 1;
  // The current font's code page, set by \f; empty means the document's page.
  std::string codepage;
};

class RtfMapper {
 public:
  explicit RtfMapper(std::string_view in) : in_(in) {}

  bool run() {
    std::vector<GroupState> stack{GroupState{}};
    while (pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{') {
        flush();  // as text extraction does: no character runs over a group's edge
        ++pos_;
        // The depth check comes after the flush, so text read before the refused brace is still
        // turned into atoms.
        if (stack.size() >= kMaxDepth) return false;
        stack.push_back(stack.back());
        stack.back().field_root = false;
        stack.back().instruction_root = false;
        group_start_ = true;
        continue;
      }
      if (c == '}') {
        flush();  // before the brace: an atom never takes it
        ++pos_;
        if (stack.size() <= 1) return false;
        // This runs before the pop: the field's last pending bytes are flushed while its state is
        // still on the stack.
        if (stack.back().field_root) finish_field();
        if (stack.back().bookmark) map_.bookmarks.add_made_up("\n");
        else if (stack.back().hidden && !stack.back().data) map_.hidden.add_made_up("\n");
        if (stack.back().instruction && !stack.back().data) map_.instructions.add_made_up("\n");
        // An instruction's own group adds a form feed after its line, so each field's instruction
        // ends in one; reference_spans splits on it.
        if (stack.back().instruction_root) map_.instructions.add_made_up("\f");
        stack.pop_back();
        // The document's outer group has closed, so only trailing filler may follow.
        if (stack.size() == 1) closed_ = true;
        continue;
      }
      if (closed_) {
        if (!extraction::is_trailing_filler(c)) return false;
        ++pos_;
        continue;
      }
      if (c == '\r' || c == '\n') {  // line breaks of the source are no text, and start nothing
        ++pos_;
        continue;
      }
      GroupState& state = stack.back();
      // group_start_ holds only for the first token after '{', or after \* (see control), so
      // destination words count only in that place.
      const bool first_in_group = group_start_;
      group_start_ = false;
      if (c == '\\') {
        if (!control(state, first_in_group)) return false;
        continue;
      }
      const std::size_t start = pos_++;
      emit_byte(static_cast<unsigned char>(c), state, start);
      // In the font table a ';' ends one font's entry, so a later \fcharset without \f belongs to
      // no font.
      if (state.in_font_table && c == ';') font_ = -1;
    }
    flush();
    return closed_ && stack.size() == 1;
  }

  // The body, then the document information's text fields, one a line,
  // after an empty line, as text extraction reads them.
  RtfMap take() {
    // The body is kept apart before the information fields are appended; visible_text_with joins
    // the same parts.
    map_.body = map_.visible;
    if (extraction::has_visible_text(info_.text())) {
      map_.visible.add_made_up("\n");
      map_.visible.append(info_);
    }
    return std::move(map_);
  }

 private:
  // Consumes the fallback characters of a Unicode escape.
  bool skip_fallback(int count) {
    while (count > 0 && pos_ < in_.size()) {
      const char c = in_[pos_];
      if (c == '{' || c == '}') return true;
      if (c == '\r' || c == '\n') { ++pos_; continue; }
      if (c == '\\') {
        extraction::RtfControl ignored;
        if (!extraction::read_rtf_control(in_, pos_, ignored)) return false;
      } else {
        ++pos_;
      }
      --count;
    }
    return true;
  }

  bool control(GroupState& state, bool first_in_group) {
    // start is where the backslash stands, so an atom covers the whole escape and not only its
    // value.
    const std::size_t start = pos_;
    extraction::RtfControl k;
    if (!extraction::read_rtf_control(in_, pos_, k)) return false;
    if (k.word.empty()) {
      if (k.symbol == '\'') {
        emit_byte(static_cast<unsigned char>(k.param), state, start);
        return true;
      }
      if (k.symbol == '*') {
        // \* hides a group only as its first token; group_start_ is set again so the destination
        // word after it still counts as first.
        if (first_in_group) {
          state.hidden = true;
          group_start_ = true;  // the destination's name comes next
        }
        return true;
      }
      if (k.symbol == '\\' || k.symbol == '{' || k.symbol == '}') emit_byte(static_cast<unsigned char>(k.symbol), state, start);
      else if (k.symbol == '~') emit_char("\xC2\xA0", state, start);
      else if (k.symbol == '_') emit_char("\xE2\x80\x91", state, start);
      else if ((k.symbol == '\n' || k.symbol == '\r') && !state.hidden && !state.instruction) {
        flush();
        map_.visible.add_made_up("\n");
      }
      return true;
    }
    // The writer puts a space after these ends when the new text would otherwise run into the
    // word; \bin is left out of this list.
    if (!k.delimited && k.word != "bin") map_.bare_control_ends.push_back(pos_);
    if (first_in_group) {
      if (extraction::is_hidden_destination(k.word)) state.hidden = true;
      if (listed(kDataDestinations, k.word)) state.data = true;
      if (k.word == "fonttbl") state.in_font_table = true;
      if (k.word == "bkmkstart" || k.word == "bkmkend") state.bookmark = true;
      if (k.word == "info") state.in_info = true;
      if (k.word == "upr") state.ansi_version = true;
      if (k.word == "ud") state.ansi_version = false;
      if (state.in_info && extraction::is_info_text_field(k.word)) {
        flush();
        state.field = true;
        state.field_root = true;
        state.author = extraction::is_info_author_field(k.word);
      }
    }
    // \fldinst and \fldrslt count wherever they stand in a group; the result turns the rest of the
    // group back into ordinary text.
    if (k.word == "fldinst") {
      flush();
      state.instruction = true;
      state.instruction_root = true;
    } else if (k.word == "fldrslt") {
      flush();
      state.instruction = false;
    }
    // Inside the font table only \f and \fcharset matter: they fill font_pages_, and nothing else
    // there has any effect.
    if (state.in_font_table) {
      if (k.word == "f") font_ = static_cast<int>(k.param);
      else if (k.word == "fcharset" && font_ >= 0) font_pages_[font_] = extraction::codepage_of_charset(static_cast<int>(k.param));
      return true;
    }
    if (k.word == "ansicpg" && k.has_param && k.param > 0) document_page_ = extraction::codepage_of_ansicpg(k.param);
    else if (k.word == "mac") document_page_ = "MACINTOSH";
    else if (k.word == "pc") document_page_ = "CP437";
    else if (k.word == "pca") document_page_ = "CP850";
    else if (k.word == "uc" && k.has_param && k.param >= 0 && k.param < 16) state.skip_after_unicode = static_cast<int>(k.param);
    else if (k.word == "f") {
      flush();
      const auto it = font_pages_.find(static_cast<int>(k.param));
      state.codepage = it == font_pages_.end() ? std::string() : it->second;
    }
    if (k.word == "u" && k.has_param) {
      if (!skip_fallback(state.skip_after_unicode)) return false;
      emit_code_unit(static_cast<char16_t>(k.param < 0 ? k.param + 65536 : k.param), state, start);
      return true;
    }
    if (state.hidden || state.instruction) return true;
    // Structural breaks become made-up text with no atom, so they are never rewritten.
    if (k.word == "par" || k.word == "line" || k.word == "sect" || k.word == "page" || k.word == "row") {
      flush();
      map_.visible.add_made_up("\n");
    } else if (k.word == "tab" || k.word == "cell") {
      flush();
      map_.visible.add_made_up("\t");
    } else if (k.word == "emdash") emit_char("\xE2\x80\x94", state, start);
    else if (k.word == "endash") emit_char("\xE2\x80\x93", state, start);
    else if (k.word == "bullet") emit_char("\xE2\x80\xA2", state, start);
    else if (k.word == "lquote") emit_char("\xE2\x80\x98", state, start);
    else if (k.word == "rquote") emit_char("\xE2\x80\x99", state, start);
    else if (k.word == "ldblquote") emit_char("\xE2\x80\x9C", state, start);
    else if (k.word == "rdblquote") emit_char("\xE2\x80\x9D", state, start);
    return true;
  }

  // src_end is taken from pos_, so callers that close an atom elsewhere move pos_ first
  // (add_atom_at, flush_bytes). Author atoms are recorded whichever text the atom goes to.
  void add_atom(std::size_t src_begin, std::string text, const GroupState& state) {
    RtfAtom atom;
    atom.src_begin = src_begin;
    atom.src_end = pos_;
    atom.text = std::move(text);
    atom.unicode_skip = state.skip_after_unicode;
    atom.codepage = state.codepage.empty() ? document_page_ : state.codepage;
    // The atom's index is its place in atoms, which is the target its text piece carries.
    const int index = static_cast<int>(map_.atoms.size());
    if (state.author) map_.author_atoms.push_back(index);
    if (reads_as_field(state)) field_.add(index, atom.text);
    else if (!state.hidden && !state.instruction) map_.visible.add(index, atom.text);
    else if (state.data) {
      // picture or object data: no text
    } else if (state.instruction) map_.instructions.add(index, atom.text);
    else if (state.bookmark) map_.bookmarks.add(index, atom.text);
    else map_.hidden.add(index, atom.text);
    map_.atoms.push_back(std::move(atom));
  }

  // Characters of a document information field that text extraction reads
  // (the Unicode version where a field has two).
  static bool reads_as_field(const GroupState& state) {
    // The ANSI twin and any field instruction inside a field do not read as the field's text.
    return state.field && !state.ansi_version && !state.instruction;
  }

  // Every field is kept in info_fields, even an empty one, but only a field that shows text joins
  // info_, one a line.
  void finish_field() {
    flush();
    map_.info_fields.push_back(field_);
    if (extraction::has_visible_text(field_.text())) {
      info_.append(field_);
      info_.add_made_up("\n");
    }
    field_ = TextMap();
  }

  void emit_char(const char* utf8, const GroupState& state, std::size_t src_begin) {
    flush();
    add_atom(src_begin, utf8, state);
  }

  void emit_byte(unsigned char byte, const GroupState& state, std::size_t src_begin) {
    const std::string& page = state.codepage.empty() ? document_page_ : state.codepage;
    // A byte read one at a time becomes an atom at once. Its page is tried first, then
    // Windows-1252, then U+FFFD.
    if ((state.hidden && !reads_as_field(state)) || !extraction::is_double_byte_codepage(page)) {
      // One byte is one character: it becomes an atom of its own at once.
      flush();
      const std::string b(1, static_cast<char>(byte));
      auto converted = extraction::convert_to_utf8(b, page);
      if (!converted) converted = extraction::convert_to_utf8(b, "WINDOWS-1252");
      add_atom(src_begin, converted ? *converted : std::string(kReplacementChar), state);
      return;
    }
    // A new run starts when the page or the field-reading changes, or when nothing is pending.
    // Otherwise the byte joins the run, which flush_bytes converts as one atom.
    if (page != pending_page_ || pending_.empty() || reads_as_field(state) != reads_as_field(pending_state_)) {
      flush();
      pending_begin_ = src_begin;
      pending_state_ = state;
    }
    pending_page_ = page;
    pending_.push_back(static_cast<char>(byte));
    pending_end_ = pos_;
  }

  void emit_code_unit(char16_t unit, const GroupState& state, std::size_t src_begin) {
    flush_bytes();
    // A high surrogate waits for its low half. A second high surrogate turns the one held into
    // U+FFFD, ending where the new one begins.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (high_surrogate_) add_atom_at(high_begin_, kReplacementChar, high_state_, src_begin);
      high_surrogate_ = unit;
      high_begin_ = src_begin;
      high_state_ = state;
      return;
    }
    char32_t cp = unit;
    std::size_t begin = src_begin;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      if (!high_surrogate_) {
        add_atom(src_begin, kReplacementChar, state);
        return;
      }
      cp = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
      begin = high_begin_;
      high_surrogate_ = 0;
    } else if (high_surrogate_) {
      add_atom_at(high_begin_, kReplacementChar, high_state_, src_begin);
      high_surrogate_ = 0;
    }
    if (cp == 0) return;
    std::string text;
    util::append_utf8(text, cp);
    add_atom(begin, std::move(text), state);
  }

  // An atom that ends where a later token begins.
  void add_atom_at(std::size_t begin, const char* text, const GroupState& state, std::size_t end) {
    const std::size_t saved = pos_;
    pos_ = end;
    add_atom(begin, text, state);
    pos_ = saved;
  }

  void flush_bytes() {
    if (pending_.empty()) return;
    // A pair the page lacks costs only itself.
    auto converted = extraction::convert_double_byte_to_utf8(pending_, pending_page_);
    if (!converted) converted = extraction::convert_to_utf8(pending_, "WINDOWS-1252");
    const std::size_t saved = pos_;
    // The atom ends after the last pending byte, not at the current position.
    pos_ = pending_end_;
    add_atom(pending_begin_, converted ? *converted : std::string(kReplacementChar), pending_state_);
    pos_ = saved;
    pending_.clear();
  }

  // Called at every group edge and structural break, so no pending byte or surrogate crosses one.
  void flush() {
    flush_bytes();
    if (high_surrogate_) {
      add_atom_at(high_begin_, kReplacementChar, high_state_, pos_);
      high_surrogate_ = 0;
    }
  }

  std::string_view in_;
  std::size_t pos_ = 0;
  bool group_start_ = false;
  bool closed_ = false;
  RtfMap map_;
  TextMap field_;  // the document information field being read
  TextMap info_;   // the fields read so far, one a line
  std::string pending_;
  std::string pending_page_;
  std::size_t pending_begin_ = 0;
  std::size_t pending_end_ = 0;
  // The state of the run's first byte, used for the whole run.
  GroupState pending_state_;
  std::string document_page_ = "CP1252";
  char16_t high_surrogate_ = 0;
  std::size_t high_begin_ = 0;
  GroupState high_state_;
  // -1 while no font entry is open in the table.
  int font_ = -1;
  std::map<int, std::string> font_pages_;
};

}  // namespace

// Input that does not start with "{\rtf" is refused before any parsing.
std::optional<RtfMap> map_rtf(std::string_view rtf) {
  if (rtf.substr(0, 5) != "{\\rtf") return std::nullopt;
  RtfMapper mapper(rtf);
  if (!mapper.run()) return std::nullopt;
  return mapper.take();
}

namespace {

// Made-up pieces (target < 0) are copied from the map's text. An atom's piece is replaced whole by
// its value, and at() throws when values is shorter.
std::string text_with(const TextMap& map, const std::vector<std::string>& values) {
  std::string out;
  for (const TextPiece& piece : map.pieces()) {
    if (piece.target < 0) out.append(map.text(), piece.text_begin, piece.text_end - piece.text_begin);
    else out += values.at(static_cast<std::size_t>(piece.target));  // an atom is one piece, whole
  }
  return out;
}

}  // namespace

// Mirrors take(): each field's new text joins, one a line, only while it still shows something,
// after a line break that follows the body.
std::string visible_text_with(const RtfMap& map, const std::vector<std::string>& values) {
  std::string info;
  for (const TextMap& field : map.info_fields) {
    const std::string text = text_with(field, values);
    if (extraction::has_visible_text(text)) info += text + "\n";
  }
  std::string out = text_with(map.body, values);
  if (extraction::has_visible_text(info)) out += "\n" + info;
  return out;
}

}  // namespace veskor::backend::exporting
