#include "export/rtf_writer.hpp"

#include <glib.h>

#include <algorithm>
#include <map>

#include "export/bookmark_names.hpp"
#include "export/field_references.hpp"
#include "export/link_targets.hpp"
#include "export/rtf_map.hpp"
#include "extraction/rtf_vocabulary.hpp"
#include "extraction/text_encoding.hpp"

namespace veskor::backend::exporting {
namespace {

void append_unit(std::string& out, long unit, int skip) {
  out += "\\u" + std::to_string(unit > 32767 ? unit - 65536 : unit) + " ";
  out.append(static_cast<std::size_t>(std::max(0, skip)), '?');
}

// Whether a code page writes ASCII as ASCII, one byte a character, so that
// ASCII text can stand in the source as it is. A double-byte page does not
// (a lead byte before it would take its first character), nor does EBCDIC.
class AsciiPages {
 public:
  bool literal(const std::string& page) {
    if (extraction::is_double_byte_codepage(page)) return false;
    auto [it, fresh] = known_.try_emplace(page, false);
    if (fresh) {
      std::string ascii;
      for (char c = 0x20; c < 0x7F; ++c) ascii += c;
      const auto read = extraction::convert_to_utf8(ascii, page);
      it->second = read && *read == ascii;
    }
    return it->second;
  }

 private:
  std::map<std::string, bool> known_;
};

// Text as RTF source. An atom's text holds no paragraph or tab of the
// document (those are structure, never rewritten), so a line feed or tab in
// it was a character escaped as one and is written so again. ASCII, where the
// code page writes it so, stands as it is (the characters RTF reserves
// escaped, control characters as hexadecimal bytes); everything else as Unicode
// escapes, which read the same under any code page and join no byte around
// them (NUL, which a Unicode escape cannot carry, as a hexadecimal byte).
std::string rtf_escaped(const std::string& text, int unicode_skip, bool ascii_literal) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (const char* p = text.c_str(); p < text.c_str() + text.size();) {
    const gunichar c = g_utf8_get_char(p);
    p = g_utf8_next_char(p);
    if (ascii_literal && (c == '\\' || c == '{' || c == '}')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if ((ascii_literal && c < 0x20) || c == 0) {  // \u0 would read as nothing
      out += "\\'";
      out += hex[c >> 4];
      out += hex[c & 0x0F];
    } else if (ascii_literal && c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x10000) {
      append_unit(out, static_cast<long>(c), unicode_skip);
    } else {
      const gunichar v = c - 0x10000;
      append_unit(out, static_cast<long>(0xD800 + (v >> 10)), unicode_skip);
      append_unit(out, static_cast<long>(0xDC00 + (v & 0x3FF)), unicode_skip);
    }
  }
  return out;
}

// The new source, put together from stretches of the old one and rewritten
// text. Where a control word of the old source ends without its delimiter
// and what now follows it would continue it (a letter, a digit, a hyphen, or
// a space it would take as its delimiter), a space delimits it again.
class SourceWriter {
 public:
  SourceWriter(std::string_view in, const std::vector<std::size_t>& bare_control_ends)
      : in_(in), bare_(bare_control_ends) {}

  void copy(std::size_t from, std::size_t to) {
    if (to <= from) return;
    put(in_.substr(from, to - from));
    ends_bare_ = std::binary_search(bare_.begin(), bare_.end(), to);
  }

  void write(const std::string& rewritten) {
    if (rewritten.empty()) return;
    put(rewritten);
    ends_bare_ = false;  // rewritten text ends in a character or a delimited word
  }

  std::string take() { return std::move(out_); }

 private:
  void put(std::string_view text) {
    const char next = text.front();
    if (ends_bare_ && (g_ascii_isalnum(next) || next == '-' || next == ' ')) out_ += ' ';
    out_.append(text);
  }

  std::string_view in_;
  const std::vector<std::size_t>& bare_;
  std::string out_;
  bool ends_bare_ = false;
};

// The stretches of the text between separators, in order.
std::vector<NameSpan> pieces_of(std::string_view text, char separator) {
  std::vector<NameSpan> out;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = std::min(text.find(separator, begin), text.size());
    out.push_back({begin, end});
    begin = end + 1;
  }
  return out;
}

// Where the bookmark groups' names stand in the map's bookmark text (one a
// line, white space around a name left out).
std::vector<NameSpan> bookmark_name_spans(const RtfMap& map) {
  std::vector<NameSpan> out;
  const std::string& names = map.bookmarks.text();
  for (NameSpan line : pieces_of(names, '\n')) {
    while (line.begin < line.end && g_ascii_isspace(names[line.begin])) ++line.begin;
    while (line.end > line.begin && g_ascii_isspace(names[line.end - 1])) --line.end;
    if (line.begin < line.end) out.push_back(line);
  }
  return out;
}

// Where the field instructions name a bookmark in the map's instruction
// text (each field's instruction ends with a form feed).
std::vector<NameSpan> reference_spans(const RtfMap& map) {
  std::vector<NameSpan> out;
  const std::string_view text = map.instructions.text();
  for (const NameSpan& field : pieces_of(text, '\f')) {
    for (const NameSpan& at : bookmark_references(text.substr(field.begin, field.end - field.begin))) {
      out.push_back({field.begin + at.begin, field.begin + at.end});
    }
  }
  return out;
}

// The spans that rename the names at `places` of `text`.
std::vector<ByteSpan> renaming_spans(const std::string& text, const std::vector<NameSpan>& places, BookmarkNames& names) {
  std::vector<ByteSpan> out;
  for (const NameSpan& at : places) {
    const std::string name = text.substr(at.begin, at.end - at.begin);
    std::string new_name = names.renamed(name);
    if (new_name != name) out.push_back({at.begin, at.end, std::move(new_name)});
  }
  return out;
}

// The link-target spans of the instructions beside the renamed references,
// which keep their bare new names.
std::vector<ByteSpan> instruction_spans(const RtfMap& map, const std::vector<SurfaceReplacement>& link_surfaces,
                                        BookmarkNames& names) {
  const std::string& text = map.instructions.text();
  std::vector<ByteSpan> spans = renaming_spans(text, reference_spans(map), names);
  const std::vector<ByteSpan> references = spans;
  for (ByteSpan& span : find_in_link_target(text, link_surfaces)) {
    const bool overlaps = std::any_of(references.begin(), references.end(), [&](const ByteSpan& r) {
      return span.begin < r.end && r.begin < span.end;
    });
    if (!overlaps) spans.push_back(std::move(span));
  }
  return earliest_longest(std::move(spans));
}

}  // namespace

ExportedFile write_rtf(const ExportSource& source) {
  auto map = map_rtf(source.original_bytes);
  if (!map) throw ExportFailure(kExportFailed, "The RTF document is damaged or incomplete.");
  const auto surfaces = surfaces_of(source.replacements);

  ExportedFile file;
  file.content_type = "application/rtf";
  std::optional<std::vector<ByteSpan>> spans;
  if (map->visible.text() == source.document_text) spans = byte_spans(source.document_text, source.replacements);
  if (!spans) {
    file.warning_codes.emplace_back(kWarnTextMapMismatch);
    spans = find_surfaces(map->visible.text(), surfaces);
  }
  std::size_t unplaced = 0;
  std::vector<TargetEdit> edits = map->visible.edits_for(*spans, unplaced);
  if (unplaced > 0) file.warning_codes.emplace_back(kWarnReplacementUnplaced);
  // Hidden text is searched for the surfaces as they stand, percent-encoded
  // too; field instructions (link targets, a picture's address) are read as
  // link targets.
  std::size_t hidden_unplaced = 0;
  const auto hidden_spans = find_surfaces(map->hidden.text(), with_url_forms(surfaces));
  for (TargetEdit& edit : map->hidden.edits_for(hidden_spans, hidden_unplaced)) edits.push_back(std::move(edit));
  // Bookmark names and the references to them are renamed as one set.
  const auto link_surfaces = link_target_surfaces(source);
  BookmarkNames names(link_surfaces, kWordBookmarkNames);
  const std::vector<NameSpan> bookmark_places = bookmark_name_spans(*map);
  for (const NameSpan& at : bookmark_places) names.reserve(map->bookmarks.text().substr(at.begin, at.end - at.begin));
  for (const NameSpan& at : reference_spans(*map)) {
    names.reserve(map->instructions.text().substr(at.begin, at.end - at.begin));
  }
  const auto bookmark_spans = renaming_spans(map->bookmarks.text(), bookmark_places, names);
  for (TargetEdit& edit : map->bookmarks.edits_for(bookmark_spans, hidden_unplaced)) edits.push_back(std::move(edit));
  const auto link_spans = instruction_spans(*map, link_surfaces, names);
  for (TargetEdit& edit : map->instructions.edits_for(link_spans, hidden_unplaced)) edits.push_back(std::move(edit));

  std::vector<std::string> values;
  for (const RtfAtom& atom : map->atoms) values.push_back(atom.text);
  apply_edits(values, edits);
  // Who wrote or saved the document goes, whatever was found there.
  for (const int atom : map->author_atoms) values[static_cast<std::size_t>(atom)].clear();

  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i] != map->atoms[i].text) changed.push_back(i);
  }
  std::sort(changed.begin(), changed.end(),
            [&](std::size_t a, std::size_t b) { return map->atoms[a].src_begin < map->atoms[b].src_begin; });
  AsciiPages pages;
  SourceWriter writer(source.original_bytes, map->bare_control_ends);
  std::size_t at = 0;
  for (std::size_t i : changed) {
    const RtfAtom& atom = map->atoms[i];
    if (atom.src_begin < at) continue;  // inside a span already rewritten
    writer.copy(at, atom.src_begin);
    writer.write(rtf_escaped(values[i], atom.unicode_skip, pages.literal(atom.codepage)));
    at = atom.src_end;
  }
  writer.copy(at, source.original_bytes.size());
  std::string out = writer.take();
  // The copy must read as the text it was meant to hold, character for
  // character: one that does not (or does not read at all, such as a
  // double-byte character that took a group brace as its second byte) is
  // refused, never handed out.
  const auto reread = map_rtf(out);
  if (!reread || reread->visible.text() != visible_text_with(*map, values)) {
    throw ExportFailure(kExportFailed, "The anonymized RTF document could not be written.");
  }
  file.bytes = std::move(out);
  return file;
}

std::vector<PartText> rtf_text_outside_body(std::string_view bytes) {
  auto map = map_rtf(bytes);
  if (!map) throw ExportFailure(kExportFailed, "The RTF document is damaged or incomplete.");
  const std::string& hidden = map->hidden.text();
  const std::string& instructions = map->instructions.text();
  std::string bookmarks;
  for (const NameSpan& at : bookmark_name_spans(*map)) {
    bookmarks += searchable_bookmark_name(map->bookmarks.text().substr(at.begin, at.end - at.begin));
  }
  for (const NameSpan& at : reference_spans(*map)) {
    bookmarks += searchable_bookmark_name(instructions.substr(at.begin, at.end - at.begin));
  }
  return {{"hidden text", hidden + "\n" + unescaped(hidden)},
          {"hidden text", instructions + "\n" + unescaped(instructions), true},
          {"bookmarks", std::move(bookmarks), true}};
}

}  // namespace veskor::backend::exporting
