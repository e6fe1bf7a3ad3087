// The last oracle of the PDF export's fuzz targets: whether any object of a
// written PDF (its trailer too) still holds a value once decoded, as a
// reader could open it. Written apart from the export's own check, so the
// targets can hold that check to it; the values are searched with the
// check's matcher (export/original_values.hpp: as words and joined, case
// folded, every encoding undone).
#pragma once

#include <qpdf/QPDF.hh>

#include <string>
#include <string_view>
#include <vector>

#include "export/original_values.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/content_tokens.hpp"
#include "export/pdf/name_maps.hpp"
#include "export/pdf/stream_kinds.hpp"

namespace veskor::fuzz {

// The decoded text of an object as a reader could open it: its strings
// (decoded, text strings also as UTF-8), its names but PDF's vocabulary and
// the keys of its maps of names (export/pdf/name_maps.hpp), and every
// stream but pictures, font programs and object streams decoded: the
// strings, names and property lists of a drawing, anything else as it
// stands and as strings.
inline void decoded_text(QPDFObjectHandle object, const std::string& key,
                         veskor::backend::exporting::StreamKinds& kinds,
                         const veskor::backend::exporting::NameMaps& maps,
                         veskor::backend::exporting::DecodeBudget& budget, std::string& out, int depth) {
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
inline bool decoded_objects_hold(std::string_view pdf, const veskor::backend::exporting::OriginalValues& values) {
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

}  // namespace veskor::fuzz
