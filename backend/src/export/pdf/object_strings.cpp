#include "export/pdf/object_strings.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <set>

#include "export/link_targets.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr int kMaxObjectDepth = 64;

bool is_name(QPDFObjectHandle dict, const char* key, const char* name) {
  return dict.isDictionary() && dict.getKey(key).isNameAndEquals(name);
}

class StringRewriter {
 public:
  StringRewriter(const std::vector<SurfaceReplacement>& surfaces, const OriginalValues& values)
      : surfaces_(with_url_forms(surfaces)), values_(values) {}

  // The text with the surfaces replaced, emptied when a value still stands in it.
  std::optional<std::string> rewritten(const std::string& text) const {
    if (!values_.found_in(text) && find_surfaces(text, surfaces_).empty()) return std::nullopt;
    std::string out = apply_spans(text, find_surfaces(text, surfaces_));
    if (values_.found_in(out)) out.clear();
    return out;
  }

  // The rewritten string object, or nothing when it stays.
  std::optional<QPDFObjectHandle> string_object(QPDFObjectHandle string) const {
    const auto text = rewritten(string.getUTF8Value());
    if (!text) return std::nullopt;
    return QPDFObjectHandle::newUnicodeString(*text);
  }

  void walk(QPDFObjectHandle object, int depth) {
    if (depth > kMaxObjectDepth) return;
    if (object.isArray()) {
      const int n = object.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        QPDFObjectHandle item = object.getArrayItem(i);
        if (item.isIndirect()) continue;  // walked on its own
        if (item.isString()) {
          if (auto replaced = string_object(item)) object.setArrayItem(i, *replaced);
        } else {
          walk(item, depth + 1);
        }
      }
    } else if (object.isDictionary()) {
      for (const std::string& key : object.getKeys()) {
        QPDFObjectHandle item = object.getKey(key);
        if (item.isIndirect()) continue;
        if (item.isString()) {
          if (auto replaced = string_object(item)) object.replaceKey(key, *replaced);
        } else {
          walk(item, depth + 1);
        }
      }
    } else if (object.isStream()) {
      walk(object.getDict(), depth + 1);
    }
  }

  void stream(QPDFObjectHandle stream, bool embedded_file) {
    QPDFObjectHandle dict = stream.getDict();
    if (embedded_file) {
      stream.replaceStreamData("", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
      dict.removeKey("/Params");
      left_out_.insert("embedded files");
      return;
    }
    if (is_drawing_or_binary(stream)) return;
    std::string data;
    try {
      auto buffer = stream.getStreamData(qpdf_dl_generalized);
      data.assign(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception&) {
      return;  // not decodable: the check names it
    }
    if (auto text = rewritten(data)) {
      stream.replaceStreamData(*text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
  }

  std::vector<std::string> left_out() const { return {left_out_.begin(), left_out_.end()}; }

 private:
  std::vector<SurfaceReplacement> surfaces_;
  const OriginalValues& values_;
  std::set<std::string> left_out_;
};

}  // namespace

bool is_drawing_or_binary(QPDFObjectHandle stream) {
  QPDFObjectHandle dict = stream.getDict();
  if (stream.isImage(false) || stream.isFormXObject()) return true;
  for (const char* type : {"/ObjStm", "/XRef", "/Pattern", "/XObject"}) {
    if (is_name(dict, "/Type", type)) return true;
  }
  if (dict.hasKey("/PatternType") || dict.hasKey("/ShadingType") || dict.hasKey("/FunctionType")) return true;
  // Font programs and colour profiles.
  if (dict.hasKey("/Length1") || dict.hasKey("/N")) return true;
  for (const char* subtype : {"/Type1C", "/CIDFontType0C", "/OpenType", "/Image", "/Form"}) {
    if (is_name(dict, "/Subtype", subtype)) return true;
  }
  return false;
}

std::vector<std::string> rewrite_object_strings(QPDF& pdf, const std::vector<SurfaceReplacement>& surfaces,
                                                const OriginalValues& values) {
  StringRewriter rewriter(surfaces, values);
  // Page contents and glyph procedures are drawings; their text is the pages'.
  std::set<QPDFObjGen> drawings;
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isStream()) drawings.insert(contents.getObjGen());
    if (contents.isArray()) {
      for (int i = 0; i < contents.getArrayNItems(); ++i) drawings.insert(contents.getArrayItem(i).getObjGen());
    }
  }
  // Files a file specification embeds (its /EF entry).
  std::set<QPDFObjGen> embedded;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (!dict.isDictionary()) continue;
    if (QPDFObjectHandle procs = dict.getKey("/CharProcs"); procs.isDictionary()) {
      for (const std::string& key : procs.getKeys()) drawings.insert(procs.getKey(key).getObjGen());
    }
    if (QPDFObjectHandle files = dict.getKey("/EF"); files.isDictionary()) {
      for (const std::string& key : files.getKeys()) embedded.insert(files.getKey(key).getObjGen());
    }
  }
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (object.isString()) {
      if (auto replaced = rewriter.string_object(object)) pdf.replaceObject(object.getObjGen(), *replaced);
      continue;
    }
    rewriter.walk(object, 0);
    if (object.isStream() && !drawings.count(object.getObjGen())) rewriter.stream(object, embedded.count(object.getObjGen()) > 0);
  }
  QPDFObjectHandle trailer = pdf.getTrailer();
  for (const std::string& key : trailer.getKeys()) {
    if (key == "/ID" || key == "/Encrypt") continue;
    QPDFObjectHandle item = trailer.getKey(key);
    if (!item.isIndirect()) rewriter.walk(item, 1);
  }
  return rewriter.left_out();
}

}  // namespace veskor::backend::exporting
