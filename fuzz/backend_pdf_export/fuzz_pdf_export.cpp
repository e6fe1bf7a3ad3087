// Fuzzes the PDF export of a PDF source: wherever extraction reads the
// document, its first word of letters, confirmed as a person, replaced in
// every place is exported (or refused with an error); the file written reads
// again with as many pages, no longer holds the word in its text, and when
// the check answers "verified" no object of it (the trailer too) holds the
// word in any form once decoded.
#include <qpdf/QPDF.hh>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/original_values.hpp"
#include "export/pdf/kept_pages.hpp"
#include "export/pdf/page_words.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/content_tokens.hpp"
#include "export/pdf/name_maps.hpp"
#include "export/pdf/stream_kinds.hpp"
#include "valid_output.hpp"

namespace {

// The first run of three or more ASCII letters standing alone, with its place.
std::string first_word(const std::string& text, std::size_t& at) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && letter(text[j])) ++j;
    const bool alone = (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n') &&
                       (j >= text.size() || text[j] == ' ' || text[j] == '\n');
    if (j - i >= 3 && alone) {
      at = i;
      return text.substr(i, j - i);
    }
    i = j == i ? i + 1 : j;
  }
  return {};
}

// The decoded text of an object as a reader could open it: its strings
// (decoded, text strings also as UTF-8), its names but PDF's vocabulary and
// the keys of its maps of names (export/pdf/name_maps.hpp), and every stream but pictures, font programs and object
// streams decoded: the strings, names and property lists of a drawing,
// anything else as it stands and as strings. The values are searched in it
// as the check searches (joined, case folded, every encoding undone).
void decoded_text(QPDFObjectHandle object, const std::string& key, veskor::backend::exporting::StreamKinds& kinds,
                  const veskor::backend::exporting::NameMaps& maps, veskor::backend::exporting::DecodeBudget& budget,
                  std::string& out, int depth) {
  using namespace veskor::backend::exporting;
  if (depth > 32 || (depth > 0 && object.isIndirect())) return;
  if (object.isString()) {
    out += object.getUTF8Value() + "\n" + object.getStringValue() + "\n";
  } else if (object.isName()) {
    if (!names_vocabulary(key)) out += object.getName().substr(1) + "\n";
  } else if (object.isArray()) {
    for (int i = 0; i < object.getArrayNItems(); ++i) {
      decoded_text(object.getArrayItem(i), {}, kinds, maps, budget, out, depth + 1);
    }
  } else if (object.isDictionary()) {
    const bool own_names = maps.keys_are_names(object, key);
    for (const std::string& name : object.getKeys()) {
      if (own_names) out += name.substr(1) + "\n";
      decoded_text(object.getKey(name), name, kinds, maps, budget, out, depth + 1);
    }
  } else if (object.isStream()) {
    decoded_text(object.getDict(), {}, kinds, maps, budget, out, depth + 1);
    const StreamKind kind = kinds.of(object);
    if (kind == StreamKind::Picture || kind == StreamKind::FontProgram || kind == StreamKind::Structure) return;
    if (auto data = bounded_stream_data(object, budget)) {
      if (kind != StreamKind::Drawing) out += *data + "\n";
      out += content_strings(*data).text + "\n";
      if (kind == StreamKind::Drawing) out += content_names_and_properties(*data);
    }
  }
}

// Whether any object of the PDF holds a value once decoded.
bool decoded_objects_hold(std::string_view pdf, const veskor::backend::exporting::OriginalValues& values) {
  using namespace veskor::backend::exporting;
  QPDF q;
  q.setSuppressWarnings(true);
  try {
    q.processMemoryFile("export", pdf.data(), pdf.size());
    StreamKinds kinds(q);
    const NameMaps maps(q);
    DecodeBudget budget(pdf.size());
    std::vector<QPDFObjectHandle> objects = q.getAllObjects();
    objects.push_back(q.getTrailer());
    for (QPDFObjectHandle object : objects) {
      std::string text;
      decoded_text(object, {}, kinds, maps, budget, text, 0);
      if (values.found_in(text)) return true;
    }
  } catch (const std::exception&) {
    // A file the check cannot read all of is not verified.
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor::backend;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = extraction::extract(bytes, "fuzz.pdf", "application/pdf", veskor::fuzz::fuzz_limits());
  if (!read.ok()) return 0;
  const std::string& text = read.document().text;
  std::size_t at = 0;
  const std::string word = first_word(text, at);
  exporting::ExportSource source{bytes, "fuzz.pdf", "application/pdf", text, text, {}};
  std::string anonymized = text;
  if (!word.empty()) {
    // ASCII up to the word's end: its UTF-16 place is its byte place only when
    // all before it is ASCII too; the export finds values by surface anyway.
    source.replacements.push_back({word, "[PERSON_1]", at, at + word.size(), "PERSON"});
    anonymized = text.substr(0, at) + "[PERSON_1]" + text.substr(at + word.size());
    source.anonymized_text = anonymized;
  }
  exporting::ExportedFile file;
  try {
    file = exporting::export_document(source, exporting::ExportFormat::Pdf);
  } catch (const exporting::ExportFailure&) {
    return 0;  // refused, with an error
  }
  const auto again = extraction::extract(file.bytes, "fuzz.pdf", "application/pdf", veskor::fuzz::fuzz_limits());
  const bool set_anew = !file.unresolved_surfaces.empty() && file.unresolved_surfaces.front() == exporting::kPdfPagesSetAnew;
  if (!set_anew && exporting::pdf_page_words(file.bytes).size() != exporting::pdf_page_words(bytes).size()) std::abort();
  if (again.ok()) {
    veskor::fuzz::require_valid_output(again);
    if (!word.empty() && exporting::OriginalValues({word}).found_in(again.document().text)) {
      // A value may stay only where the export says a page could not be read.
      if (file.unresolved_surfaces.empty()) std::abort();
    }
  }
  const exporting::ExportQuality quality = exporting::check_export(source, exporting::ExportFormat::Pdf, file);
  if (quality.verified() && !word.empty() && decoded_objects_hold(file.bytes, exporting::OriginalValues({word}))) {
    std::abort();
  }
  return 0;
}
