#include "export/rtf_writer.hpp"

#include <glib.h>

#include <algorithm>

#include "export/link_targets.hpp"
#include "export/rtf_map.hpp"

namespace veskor::backend::exporting {
namespace {

void append_unit(std::string& out, long unit, int skip) {
  out += "\\u" + std::to_string(unit > 32767 ? unit - 65536 : unit) + " ";
  out.append(static_cast<std::size_t>(std::max(0, skip)), '?');
}

// Text as RTF source: the characters RTF reserves escaped, line breaks and
// tabs as control words, everything outside ASCII as Unicode escapes.
std::string rtf_escaped(const std::string& text, int unicode_skip) {
  std::string out;
  for (const char* p = text.c_str(); *p;) {
    const gunichar c = g_utf8_get_char(p);
    p = g_utf8_next_char(p);
    if (c == '\\' || c == '{' || c == '}') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\par ";
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c < 0x80) {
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
  // Hidden text holds field instructions, whose link targets write a value
  // percent-encoded.
  std::size_t hidden_unplaced = 0;
  const auto hidden_spans = find_surfaces(map->hidden.text(), with_url_forms(surfaces));
  for (TargetEdit& edit : map->hidden.edits_for(hidden_spans, hidden_unplaced)) {
    edits.push_back(std::move(edit));
  }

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
  const std::string_view in = source.original_bytes;
  std::string out;
  std::size_t at = 0;
  for (std::size_t i : changed) {
    const RtfAtom& atom = map->atoms[i];
    if (atom.src_begin < at) continue;  // inside a span already rewritten
    out.append(in.substr(at, atom.src_begin - at));
    if (atom.after_bare_control) out += ' ';
    out += rtf_escaped(values[i], atom.unicode_skip);
    at = atom.src_end;
  }
  out.append(in.substr(at));
  // A source whose characters run over group braces (a double-byte character
  // taking a brace as its second byte) can come out unbalanced: a copy this
  // export cannot read again is refused, never handed out.
  if (!map_rtf(out)) throw ExportFailure(kExportFailed, "The anonymized RTF document could not be written.");
  file.bytes = std::move(out);
  return file;
}

std::vector<PartText> rtf_text_outside_body(std::string_view bytes) {
  auto map = map_rtf(bytes);
  if (!map) throw ExportFailure(kExportFailed, "The RTF document is damaged or incomplete.");
  const std::string& hidden = map->hidden.text();
  return {{"hidden text", hidden + "\n" + unescaped(hidden)}};
}

}  // namespace veskor::backend::exporting
