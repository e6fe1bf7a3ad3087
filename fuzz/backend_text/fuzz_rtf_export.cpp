// Fuzzes the RTF export against the RTF reader: wherever the reader takes a
// document, the export's source map reads the same text (before extraction's
// last clean-up of control characters and line breaks), and the file written
// with a replacement reads again as the anonymized text (or the export is
// refused with an error). Where the document information names an author,
// whose field the export empties, the file must read again at least.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "export/rtf_map.hpp"
#include "export/rtf_writer.hpp"
#include "extraction/readable_text.hpp"
#include "extraction/text_encoding.hpp"
#include "valid_output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor::backend;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = extraction::extract(bytes, "fuzz.rtf", "application/rtf", veskor::fuzz::fuzz_limits());
  const auto map = exporting::map_rtf(bytes);
  if (read.ok() != map.has_value()) std::abort();
  if (!read.ok()) return 0;
  const std::string& text = read.document().text;
  // Compared as extraction hands text out (NUL dropped, line breaks as line feeds).
  if (extraction::normalize_line_breaks(extraction::readable_text(map->visible.text())) != text) std::abort();

  // The first character (one UTF-16 unit or two) replaced by a placeholder.
  exporting::ExportSource source{bytes, "fuzz.rtf", "application/rtf", text, text, {}};
  std::string anonymized = text;
  if (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length <= text.size()) {
      source.replacements.push_back({text.substr(0, length), "[PERSON_1]", 0, length == 4 ? 2u : 1u});
      anonymized = "[PERSON_1]" + text.substr(length);
      source.anonymized_text = anonymized;
    }
  }
  exporting::ExportedFile file;
  try {
    file = exporting::write_rtf(source);
  } catch (const exporting::ExportFailure&) {
    return 0;  // refused, with an error: never a copy that does not read
  }
  const auto again = extraction::extract(file.bytes, "fuzz.rtf", "application/rtf", veskor::fuzz::fuzz_limits());
  if (!again.ok()) std::abort();
  veskor::fuzz::require_valid_output(again);
  // Placed by position (the map read the stored text), every author field
  // empty already: the copy reads as the anonymized text, character for character.
  const bool authors_named = std::any_of(map->author_atoms.begin(), map->author_atoms.end(),
                                         [&](int atom) { return !map->atoms[static_cast<std::size_t>(atom)].text.empty(); });
  if (file.warning_codes.empty() && !authors_named && again.document().text != source.anonymized_text) std::abort();
  return 0;
}
