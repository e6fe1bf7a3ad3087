#include "export/pdf/raw_parts.hpp"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "export/link_targets.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/content_token_readers.hpp"
#include "export/pdf/content_tokens.hpp"
#include "export/pdf/font_program_names.hpp"
#include "export/pdf/name_maps.hpp"
#include "export/pdf/shown_text.hpp"
#include "export/pdf/stream_kinds.hpp"
#include "export/text_decoding.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr int kMaxReadDepth = 64;
constexpr const char* kTooLarge = "PDF streams (too large to check)";

// Keys that lead back into the page tree: their indirect objects are read
// on their own turn.
bool leads_back(const std::string& key) {
  return key == "/Parent" || key == "/P" || key == "/Dest" || key == "/Page" || key == "/D";
}

// Whether the dictionary is an annotation's appearances by state (under
// /N, /D or /R of /AP): its keys are the on-states a document names.
bool holds_appearance_states(QPDFObjectHandle dictionary, const std::string& key) {
  if (key != "/N" && key != "/D" && key != "/R") return false;
  for (const std::string& state : dictionary.getKeys()) {
    if (dictionary.getKey(state).isStream()) return true;
  }
  return false;
}

class ObjectReader {
 public:
  ObjectReader(QPDF& pdf, std::size_t file_size, RawParts& out)
      : kinds_(pdf), maps_(pdf), budget_(file_size), shown_(pdf, budget_), out_(out) {}

  // The strings and text names of the object and what it holds; indirect
  // objects below it are followed when `follow` (each once, not back into
  // the page tree), else left to their own turn.
  void strings_of(QPDFObjectHandle object, std::string& text, bool follow, int depth, const std::string& key = {}) {
    if (depth > kMaxReadDepth) return;
    if (object.isIndirect() && depth > 0) {
      if (!follow || leads_back(key)) return;
      if (read_.count(object.getObjGen())) return;
    }
    if (object.isIndirect() && !read_.insert(object.getObjGen()).second) return;
    if (object.isString()) {
      add_string(object.getUTF8Value(), text);
      const std::string bytes = object.getStringValue();
      if (bytes != object.getUTF8Value()) add_string(bytes, text);
    } else if (object.isName()) {
      // Every name: a resource, a tag or a structure type may be named
      // after a person, and so may a font or a check box's on-state. PDF's
      // vocabulary ("/Type /Page") is searched for whole values only.
      const std::string name = object.getName().substr(1);
      if (!names_vocabulary(key) || key == "/AS") add_string(name, text);
      else if (!is_pdf_word(name)) add_string(name, whole_values_);
    } else if (object.isArray()) {
      for (int i = 0; i < object.getArrayNItems(); ++i) strings_of(object.getArrayItem(i), text, follow, depth + 1);
    } else if (object.isDictionary()) {
      // Every key too: those of a document's own names (resources, role
      // maps) are searched like its names, any other (an appearance's
      // states, a private key) for whole values.
      const bool own_names = maps_.keys_are_names(object, key) || holds_appearance_states(object, key);
      for (const std::string& name : object.getKeys()) {
        if (own_names) add_string(name.substr(1), text);
        else if (!is_pdf_word(name.substr(1))) add_string(name.substr(1), whole_values_);
        strings_of(object.getKey(name), text, follow, depth + 1, name);
      }
    } else if (object.isStream()) {
      strings_of(object.getDict(), text, follow, depth + 1);
    }
  }

  // A stream's decoded data and, for content, the strings it shows; each
  // stream once.
  // The names, comments and bare words a content stream holds go to
  // `names` (searched for the parts of names too), else to `text`; the
  // fonts its Tf operators name are looked up in `resources` (its own when
  // null).
  void stream_text(QPDFObjectHandle stream, std::string& text, int* inline_pictures = nullptr, std::string* names = nullptr,
                   QPDFObjectHandle resources = QPDFObjectHandle::newNull()) {
    if (stream.isIndirect() && !streams_.insert(stream.getObjGen()).second) return;
    if (too_large_) return;
    const StreamKind kind = kinds_.of(stream);
    const std::optional<std::string> data = decoded(stream, kind);
    if (!data) return;
    if (kind == StreamKind::FontProgram || kind == StreamKind::Picture) return;
    ContentStrings strings;
    if (kind == StreamKind::Drawing) {
      // Its strings, its names, comments and bare words, and what its fonts
      // show (on the page or off it, however they code it): one pass over
      // its tokens reads all three.
      if (!resources.isDictionary()) resources = stream.getDict().getKey("/Resources");
      ContentStringReader string_reader;
      TextBesideStringsReader beside;
      const std::unique_ptr<ShownText::Reader> shown = shown_.reader(resources);
      read_content_tokens(*data, {&string_reader, &beside, shown.get()});
      strings = string_reader.take();
      if (inline_pictures) *inline_pictures += strings.inline_pictures;
      try {
        (names ? *names : text) += beside.take();
      } catch (const std::exception&) {
        // its strings are read all the same
      }
      try {
        text += shown->text();
      } catch (const DecodeLimitExceeded&) {
        spent();
      }
    } else {
      strings = content_strings(*data);
      if (const auto order = utf16_order(*data)) {
        text += utf16_to_utf8(*data, *order);
        text += '\n';
      }
    }
    // Anything as it stands too: a drawing's operators and numbers are no
    // text, but what else it holds (a comment, a word no reader knows) is.
    text += *data;
    text += '\n';
    text += strings.text;
    text += '\n';
  }

  // A font program's names (its name table, its strings), named as the
  // font program's own part.
  void font_program(QPDFObjectHandle stream) {
    if (!streams_.insert(stream.getObjGen()).second) return;
    const std::optional<std::string> data = decoded(stream, StreamKind::FontProgram);
    if (!data) return;
    out_.parts.push_back({"PDF object " + std::to_string(stream.getObjectID()) + " (font program)", font_program_names(*data)});
  }

  // The keys of a dictionary read apart from it (the trailer's): those that
  // are no word of PDF's own, searched for whole values.
  void private_key(const std::string& key) {
    if (!is_pdf_word(key.substr(1))) add_string(key.substr(1), whole_values_);
  }

  // The names and keys read so far that are searched for whole values
  // only, handed over once.
  std::string take_whole_values() { return std::exchange(whole_values_, std::string()); }

  bool stream_read(QPDFObjectHandle stream) const { return streams_.count(stream.getObjGen()) > 0; }
  bool picture_named(QPDFObjectHandle image) const { return pictures_.count(image.getObjGen()) > 0; }
  // Names a picture once; answers whether it was new.
  bool name_picture(QPDFObjectHandle image) { return pictures_.insert(image.getObjGen()).second; }
  std::size_t pictures() const { return pictures_.size(); }
  const StreamKinds& kinds() const { return kinds_; }

 private:
  static void add_string(const std::string& value, std::string& text) {
    text += value;
    text += '\n';
    // A link target as it reads to a person.
    if (value.find('%') != std::string::npos) text += unescaped(value) + '\n';
  }

  // Nothing when it cannot be decoded, which is named, or when the budget
  // is spent, which is named once; `kind` is what kinds_ says it is.
  std::optional<std::string> decoded(QPDFObjectHandle stream, StreamKind kind) {
    if (too_large_) return std::nullopt;
    if (kind == StreamKind::Picture || kind == StreamKind::Structure) return std::nullopt;  // named, or read object by object
    try {
      if (auto data = bounded_stream_data(stream, budget_)) return data;
      out_.unreadable.push_back("PDF object " + std::to_string(stream.getObjectID()));
    } catch (const DecodeLimitExceeded&) {
      spent();
    }
    return std::nullopt;
  }

  void spent() {
    if (!too_large_) out_.unreadable.push_back(kTooLarge);
    too_large_ = true;
  }

  StreamKinds kinds_;
  NameMaps maps_;
  DecodeBudget budget_;
  ShownText shown_;
  RawParts& out_;
  std::string whole_values_;
  bool too_large_ = false;
  std::set<QPDFObjGen> read_;     // objects whose strings are in a part already
  std::set<QPDFObjGen> streams_;  // streams whose data is
  std::set<QPDFObjGen> pictures_;
};

void read_page(QPDFPageObjectHelper& page, std::size_t number, ObjectReader& reader, RawParts& out) {
  const std::string part = "page " + std::to_string(number);
  std::string text, names;
  int inline_pictures = 0;
  QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
  std::vector<QPDFObjectHandle> streams;
  if (contents.isStream()) streams.push_back(contents);
  for (int i = 0; contents.isArray() && i < contents.getArrayNItems(); ++i) streams.push_back(contents.getArrayItem(i));
  const QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  for (QPDFObjectHandle stream : streams) {
    if (stream.isStream()) reader.stream_text(stream, text, &inline_pictures, &names, resources);
  }
  page.forEachXObject(true, [&](QPDFObjectHandle& object, QPDFObjectHandle&, std::string const&) {
    if (object.isImage(false)) {
      if (reader.name_picture(object)) out.pictures.push_back(part + " picture " + std::to_string(reader.pictures()));
    } else if (object.isStream()) {
      reader.stream_text(object, text, &inline_pictures, &names);
    }
  });
  std::string annotations;
  for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations()) {
    QPDFObjectHandle handle = annotation.getObjectHandle();
    reader.strings_of(handle, annotations, true, 0);
    QPDFObjectHandle ap = handle.getKey("/AP");
    if (!ap.isDictionary()) continue;
    for (const std::string& kind : ap.getKeys()) {
      QPDFObjectHandle entry = ap.getKey(kind);
      std::vector<QPDFObjectHandle> appearances;
      if (entry.isStream()) appearances.push_back(entry);
      for (const std::string& state : entry.isDictionary() ? entry.getKeys() : std::set<std::string>{}) {
        appearances.push_back(entry.getKey(state));
      }
      for (QPDFObjectHandle stream : appearances) {
        if (stream.isStream()) reader.stream_text(stream, text, &inline_pictures, &names);
      }
    }
  }
  for (int i = 1; i <= inline_pictures; ++i) out.pictures.push_back(part + " inline picture " + std::to_string(i));
  out.parts.push_back({part, std::move(text)});
  // Named as the page too, searched for the parts of names as well.
  if (!annotations.empty()) out.parts.push_back({part, std::move(annotations), true});
  if (!names.empty()) out.parts.push_back({part, std::move(names), true});
  out.parts.push_back({part, reader.take_whole_values()});
}

}  // namespace

void read_pdf_objects(std::string_view bytes, RawParts& out) {
  const std::size_t first_part = out.parts.size();
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("export", bytes.data(), bytes.size());
  } catch (const std::exception&) {
    out.unreadable.push_back("PDF objects");
    return;
  }
  try {
    ObjectReader reader(pdf, bytes.size(), out);
    {
      std::string text;
      reader.strings_of(pdf.getTrailer().getKey("/Info"), text, true, 0, "/Info");
      QPDFObjectHandle metadata = pdf.getRoot().getKey("/Metadata");
      if (metadata.isStream()) reader.stream_text(metadata, text);
      out.parts.push_back({"PDF properties", std::move(text), true});
      out.parts.push_back({"PDF properties", reader.take_whole_values()});
    }
    std::size_t page_number = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) read_page(page, ++page_number, reader, out);

    // Everything else: every object's strings, every stream decoded.
    std::string drawings, rest;
    QPDFObjectHandle trailer = pdf.getTrailer();
    for (const std::string& key : trailer.getKeys()) {
      reader.private_key(key);
      if (key != "/Encrypt") reader.strings_of(trailer.getKey(key), rest, false, 1, key);
    }
    // Destinations named by the keys of the catalog's /Dests.
    QPDFObjectHandle dests = pdf.getRoot().getKey("/Dests");
    for (const std::string& key : dests.isDictionary() ? dests.getKeys() : std::set<std::string>{}) {
      rest += key.substr(1) + '\n';
    }
    for (QPDFObjectHandle object : pdf.getAllObjects()) {
      reader.strings_of(object, rest, false, 0);
      if (!object.isStream() || reader.stream_read(object)) continue;
      switch (reader.kinds().of(object)) {
        case StreamKind::FontProgram: reader.font_program(object); break;
        case StreamKind::Picture:
          if (!reader.kinds().is_mask(object) && reader.name_picture(object)) {
            out.pictures.push_back("PDF object " + std::to_string(object.getObjectID()) + " picture");
          }
          break;
        case StreamKind::Drawing: reader.stream_text(object, drawings, nullptr, &rest); break;
        default: reader.stream_text(object, rest); break;
      }
    }
    out.parts.push_back({"PDF drawings", std::move(drawings)});
    out.parts.push_back({"PDF objects", std::move(rest), true});
    out.parts.push_back({"PDF objects", reader.take_whole_values()});
  } catch (const std::exception&) {
    out.unreadable.push_back("PDF objects");
  }
  // Each part also as it reads with what hides inside a value taken out.
  for (std::size_t i = first_part; i < out.parts.size(); ++i) {
    if (auto plain = without_unseen(out.parts[i].text)) out.parts[i].text += "\n" + *plain;
  }
}

}  // namespace veskor::backend::exporting
