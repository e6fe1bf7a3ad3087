/*
 * Sorts a PDF's streams by the role they play. The constructor walks the cross-reference table,
 * the page tree and every object once, and gathers into sets the ids of object streams, page
 * contents and glyph procedures, font files and image masks. of() then tests a stream against
 * those sets in a fixed order, and falls back on keys of the stream's own dictionary.
 */
#include "export/pdf/stream_kinds.hpp"

namespace veskor::backend::exporting {
namespace {

bool is_name(QPDFObjectHandle dict, const char* key, const char* name) {
  return dict.getKey(key).isNameAndEquals(name);
}

// Only an indirect object has an id that of() can match later, so a direct value is skipped.
void add_indirect(QPDFObjectHandle object, std::set<QPDFObjGen>& to) {
  if (object.isIndirect()) to.insert(object.getObjGen());
}

}  // namespace

StreamKinds::StreamKinds(QPDF& pdf) {
  for (const auto& [id, entry] : pdf.getXRefTable()) {
    // A type 2 entry is an object stored inside an object stream, and the stream holding it is
    // recorded. Object streams always have generation 0, so the id is built with 0.
    if (entry.getType() == 2) object_streams_.insert(QPDFObjGen(entry.getObjStreamNumber(), 0));
  }
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    QPDFObjectHandle contents = page.getKey("/Contents");
    add_indirect(contents, content_streams_);
    // /Contents may be one stream or an array of streams, and both forms are recorded.
    for (int i = 0; contents.isArray() && i < contents.getArrayNItems(); ++i) {
      add_indirect(contents.getArrayItem(i), content_streams_);
    }
  }
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (!dict.isDictionary()) continue;
    for (const char* key : {"/FontFile", "/FontFile2", "/FontFile3"}) add_indirect(dict.getKey(key), font_programs_);
    if (QPDFObjectHandle procs = dict.getKey("/CharProcs"); procs.isDictionary()) {
      for (const std::string& key : procs.getKeys()) add_indirect(procs.getKey(key), content_streams_);
    }
    if (object.isStream() && object.isImage(false)) {
      add_indirect(dict.getKey("/SMask"), masks_);
      // /Mask may instead be an array of colour ranges, which is no stream and is left out.
      if (dict.getKey("/Mask").isStream()) add_indirect(dict.getKey("/Mask"), masks_);
    }
  }
}

StreamKind StreamKinds::of(QPDFObjectHandle stream) const {
  QPDFObjectHandle dict = stream.getDict();
  const QPDFObjGen id = stream.getObjGen();
  // Earlier tests win: an object stream is Structure whatever else it looks like, and an image or
  // mask is Picture even when its id is also listed as content.
  if (object_streams_.count(id)) return StreamKind::Structure;
  if (stream.isImage(false) || masks_.count(id)) return StreamKind::Picture;
  if (font_programs_.count(id)) return StreamKind::FontProgram;
  if (content_streams_.count(id)) return StreamKind::Drawing;
  for (const char* subtype : {"/Form", "/PS"}) {
    if (is_name(dict, "/Subtype", subtype) || is_name(dict, "/Subtype2", subtype)) return StreamKind::Drawing;
  }
  // A form with a damaged subtype still has its box; an XObject that is no
  // picture draws as content.
  if (is_name(dict, "/Type", "/XObject") || is_name(dict, "/Type", "/Pattern") || dict.hasKey("/PatternType") ||
      dict.hasKey("/BBox")) {
    return StreamKind::Drawing;
  }
  return StreamKind::Text;
}

}  // namespace veskor::backend::exporting
