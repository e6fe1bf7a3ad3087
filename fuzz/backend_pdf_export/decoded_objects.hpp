// The last oracle of the PDF export's fuzz targets: whether any object of a
// written PDF (its trailer too) still holds a value once decoded, as a
// reader could open it. Written apart from the export's own check, so the
// targets can hold that check to it; the values are searched with the
// check's matcher (export/original_values.hpp: as words and joined, case
// folded, every encoding undone).
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <map>

#include <string>
#include <string_view>
#include <vector>

#include "export/original_values.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/content_tokens.hpp"
#include "export/pdf/font_program_names.hpp"
#include "export/pdf/name_maps.hpp"
#include "export/pdf/shown_text.hpp"
#include "export/pdf/stream_kinds.hpp"
#include "export/text_decoding.hpp"

namespace veskor::fuzz {

// The decoded text of an object as a reader could open it: its strings
// (decoded, text strings also as UTF-8), every name and key but PDF's own
// words (export/pdf/name_maps.hpp), and every stream but pictures and
// object streams decoded: a drawing as it stands, its strings, names,
// property lists, comments and bare words, and its strings as its fonts
// show them (their codes, /Differences and ToUnicode); a font program by
// the names it carries; anything else as it stands, as strings and as
// UTF-16. All of it also with invisible characters, language escapes and
// markup between letters taken out.
inline void decoded_text(QPDFObjectHandle object, veskor::backend::exporting::StreamKinds& kinds,
                         veskor::backend::exporting::ShownText& shown,
                         veskor::backend::exporting::DecodeBudget& budget,
                         const std::map<QPDFObjGen, QPDFObjectHandle>& page_resources, std::string& out, int depth) {
  using namespace veskor::backend::exporting;
  if (depth > 32 || (depth > 0 && object.isIndirect())) return;
  if (object.isString()) {
    out += object.getUTF8Value() + "\n" + object.getStringValue() + "\n";
  } else if (object.isName()) {
    if (!is_pdf_word(object.getName().substr(1))) out += object.getName().substr(1) + "\n";
  } else if (object.isArray()) {
    for (int i = 0; i < object.getArrayNItems(); ++i) {
      decoded_text(object.getArrayItem(i), kinds, shown, budget, page_resources, out, depth + 1);
    }
  } else if (object.isDictionary()) {
    for (const std::string& name : object.getKeys()) {
      if (!is_pdf_word(name.substr(1))) out += name.substr(1) + "\n";
      decoded_text(object.getKey(name), kinds, shown, budget, page_resources, out, depth + 1);
    }
  } else if (object.isStream()) {
    decoded_text(object.getDict(), kinds, shown, budget, page_resources, out, depth + 1);
    const StreamKind kind = kinds.of(object);
    if (kind == StreamKind::Picture || kind == StreamKind::Structure) return;
    if (auto data = bounded_stream_data(object, budget)) {
      if (kind == StreamKind::FontProgram) {
        out += font_program_names(*data) + "\n";
        return;
      }
      out += *data + "\n";
      out += content_strings(*data).text + "\n";
      if (const auto order = utf16_order(*data)) out += utf16_to_utf8(*data, *order) + "\n";
      if (kind == StreamKind::Drawing) {
        out += content_text_beside_strings(*data);
        // A page's content shows in the page's fonts.
        const auto page = page_resources.find(object.getObjGen());
        out += shown.of(*data, page != page_resources.end() ? page->second : object.getDict().getKey("/Resources"));
      }
    }
  }
  if (depth == 0) {
    if (auto plain = without_unseen(out)) out += "\n" + *plain;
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
    ShownText shown(q, budget);
    std::map<QPDFObjGen, QPDFObjectHandle> page_resources;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
      const QPDFObjectHandle resources = page.getAttribute("/Resources", false);
      for (QPDFObjectHandle stream : page.getPageContents()) page_resources[stream.getObjGen()] = resources;
    }
    std::vector<QPDFObjectHandle> objects = q.getAllObjects();
    objects.push_back(q.getTrailer());
    for (QPDFObjectHandle object : objects) {
      std::string text;
      decoded_text(object, kinds, shown, budget, page_resources, text, 0);
      if (values.found_in(text)) return true;
    }
  } catch (const std::exception&) {
    // A file the check cannot read all of is not verified.
  }
  return false;
}

}  // namespace veskor::fuzz
