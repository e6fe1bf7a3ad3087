#include "export/pdf/raw_parts.hpp"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <optional>
#include <set>

#include "export/link_targets.hpp"
#include "export/pdf/object_strings.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr int kMaxReadDepth = 64;

// Passes a content stream through as it stands and counts its inline pictures.
class InlinePictureCounter : public QPDFObjectHandle::TokenFilter {
 public:
  void handleToken(QPDFTokenizer::Token const& token) override {
    if (token.getType() == QPDFTokenizer::tt_inline_image) ++count;
    writeToken(token);
    write(" ");
  }
  int count = 0;
};

// The strings of the object and of what it holds; indirect objects below it
// are followed when `follow` (each once), else left to their own turn.
void strings_of(QPDFObjectHandle object, std::string& out, std::set<QPDFObjGen>& seen, bool follow, int depth) {
  if (depth > kMaxReadDepth) return;
  if (object.isIndirect()) {
    if (depth > 0 && !follow) return;
    if (!seen.insert(object.getObjGen()).second) return;
  }
  if (object.isString()) {
    const std::string text = object.getUTF8Value();
    out += text;
    out += '\n';
    // A link target as it reads to a person.
    if (text.find('%') != std::string::npos) out += unescaped(text) + '\n';
  } else if (object.isArray()) {
    for (int i = 0; i < object.getArrayNItems(); ++i) strings_of(object.getArrayItem(i), out, seen, follow, depth + 1);
  } else if (object.isDictionary()) {
    for (const std::string& key : object.getKeys()) {
      if (follow && (key == "/Parent" || key == "/P" || key == "/Dest" || key == "/Page")) continue;  // back to the tree
      strings_of(object.getKey(key), out, seen, follow, depth + 1);
    }
  } else if (object.isStream()) {
    strings_of(object.getDict(), out, seen, follow, depth + 1);
  }
}

// The decoded data of a stream; nothing when it cannot be decoded.
std::optional<std::string> decoded(QPDFObjectHandle stream) {
  try {
    auto buffer = stream.getStreamData(qpdf_dl_generalized);
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void read_pdf_objects(std::string_view bytes, RawParts& out) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("export", bytes.data(), bytes.size());
  } catch (const std::exception&) {
    out.unreadable.push_back("PDF objects");
    return;
  }
  std::set<QPDFObjGen> read;  // objects whose text is in a part already
  std::set<QPDFObjGen> pictures;

  {
    std::string text;
    QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
    strings_of(info, text, read, true, 0);
    QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
    if (metadata.isStream()) {
      read.insert(metadata.getObjGen());
      if (auto data = decoded(metadata)) text += *data;
      else out.unreadable.push_back("PDF metadata");
    }
    out.parts.push_back({"PDF properties", std::move(text)});
  }

  std::size_t page_number = 0;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    ++page_number;
    const std::string part = "page " + std::to_string(page_number);
    std::string text;
    int inline_pictures = 0;
    auto content_of = [&](auto&& pipe) {
      InlinePictureCounter counter;
      std::string content;
      Pl_String sink("content", nullptr, content);
      try {
        pipe(&counter, &sink);
      } catch (const std::exception&) {
        out.unreadable.push_back(part + " content");
      }
      inline_pictures += counter.count;
      text += content;
      text += '\n';
    };
    content_of([&](InlinePictureCounter* f, Pipeline* p) { page.filterContents(f, p); });
    page.forEachXObject(true, [&](QPDFObjectHandle& object, QPDFObjectHandle&, std::string const&) {
      const bool first = !object.isIndirect() || read.insert(object.getObjGen()).second;
      if (object.isFormXObject()) {
        if (first) content_of([&](InlinePictureCounter* f, Pipeline* p) { object.filterAsContents(f, p); });
      } else if (object.isImage(false) && pictures.insert(object.getObjGen()).second) {
        out.pictures.push_back(part + " picture " + std::to_string(pictures.size()));
      }
    });
    for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations()) {
      QPDFObjectHandle handle = annotation.getObjectHandle();
      strings_of(handle, text, read, true, 0);
      QPDFObjectHandle ap = handle.getKey("/AP");
      if (!ap.isDictionary()) continue;
      for (const std::string& kind : ap.getKeys()) {
        QPDFObjectHandle entry = ap.getKey(kind);
        std::vector<QPDFObjectHandle> streams;
        if (entry.isStream()) streams.push_back(entry);
        else if (entry.isDictionary()) {
          for (const std::string& state : entry.getKeys()) streams.push_back(entry.getKey(state));
        }
        for (QPDFObjectHandle stream : streams) {
          if (!stream.isStream()) continue;
          read.insert(stream.getObjGen());
          content_of([&](InlinePictureCounter* f, Pipeline* p) { stream.filterAsContents(f, p); });
        }
      }
    }
    for (int i = 1; i <= inline_pictures; ++i) {
      out.pictures.push_back(part + " inline picture " + std::to_string(i));
    }
    out.parts.push_back({part, std::move(text)});
  }

  // Everything else: strings of every object, text streams decoded.
  std::string rest;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (read.count(object.getObjGen())) continue;
    std::set<QPDFObjGen> unused;
    strings_of(object, rest, unused, false, 0);
    if (!object.isStream() || is_drawing_or_binary(object)) continue;
    if (auto data = decoded(object)) {
      rest += *data;
      rest += '\n';
    } else {
      out.unreadable.push_back("PDF object " + std::to_string(object.getObjectID()));
    }
  }
  out.parts.push_back({"PDF objects", std::move(rest)});
}

}  // namespace veskor::backend::exporting
