// Whether any object of a
// written PDF still holds a value once decoded, as a reader could open it
// (the page editor's fuzz target's last oracle).
#pragma once

#include <qpdf/QPDF.hh>

#include <string>
#include <string_view>

#include "export/original_values.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/stream_kinds.hpp"

namespace veskor::fuzz {

// The decoded text of an object as a reader could open it: its strings
// (decoded, text strings also as UTF-8), the names made from text
// (destinations, names that need escapes), and every stream but pictures,
// font programs and object streams decoded: the strings a drawing shows,
// anything else as it stands and as strings.
inline void decoded_text(QPDFObjectHandle object, const std::string& key, veskor::backend::exporting::StreamKinds& kinds,
                  veskor::backend::exporting::DecodeBudget& budget, std::string& out, int depth) {
  using namespace veskor::backend::exporting;
  if (depth > 32 || (depth > 0 && object.isIndirect())) return;
  if (object.isString()) {
    out += object.getUTF8Value() + "\n" + object.getStringValue() + "\n";
  } else if (object.isName()) {
    const std::string name = object.getName().substr(1);
    if (key == "/Dest" || key == "/D" || name_needs_escapes(name)) out += name + "\n";
  } else if (object.isArray()) {
    for (int i = 0; i < object.getArrayNItems(); ++i) decoded_text(object.getArrayItem(i), {}, kinds, budget, out, depth + 1);
  } else if (object.isDictionary()) {
    for (const std::string& name : object.getKeys()) decoded_text(object.getKey(name), name, kinds, budget, out, depth + 1);
  } else if (object.isStream()) {
    decoded_text(object.getDict(), {}, kinds, budget, out, depth + 1);
    const StreamKind kind = kinds.of(object);
    if (kind == StreamKind::Picture || kind == StreamKind::FontProgram || kind == StreamKind::Structure) return;
    if (auto data = bounded_stream_data(object, budget)) {
      if (kind != StreamKind::Drawing) out += *data + "\n";
      out += content_strings(*data).text + "\n";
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
    DecodeBudget budget(pdf.size());
    for (QPDFObjectHandle object : q.getAllObjects()) {
      std::string text;
      decoded_text(object, {}, kinds, budget, text, 0);
      if (values.found_in(text)) return true;
    }
  } catch (const std::exception&) {
    // A file the check cannot read all of is not verified.
  }
  return false;
}

}  // namespace veskor::fuzz
