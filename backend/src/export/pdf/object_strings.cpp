#include "export/pdf/object_strings.hpp"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <set>

#include "export/link_targets.hpp"
#include "export/original_values.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/pdf_actions.hpp"
#include "export/pdf/stream_kinds.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr int kMaxObjectDepth = 64;
constexpr std::size_t kMaxPlacedText = 1024 * 1024;

// The originals of the replacements, and with `name_parts` the parts of the
// names of the replaced people.
std::vector<std::string> replaced_values(const ExportSource& source, bool name_parts) {
  ExportSource replaced_only = source;
  replaced_only.confirmed_originals.clear();
  replaced_only.confirmed_people.clear();
  if (name_parts) return link_target_values(replaced_only);
  std::vector<std::string> out;
  for (const Replacement& r : source.replacements) out.push_back(r.original);
  return out;
}

// The bytes a link target cannot hold as they are percent-escaped: white
// space, controls, bytes outside ASCII, the escape sign and the characters
// URLs leave out.
std::string escaped_for_link(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || std::string_view("%\"<>\\^`{|}").find(c) != std::string_view::npos) {
      out += '%';
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    } else {
      out += c;
    }
  }
  return out;
}

// Where a name holds text rather than PDF's vocabulary.
bool is_text_name(const std::string& key, const std::string& decoded) {
  return key == "/Dest" || key == "/D" || name_needs_escapes(decoded);
}

// A search and what stands in place of what it finds.
class Rewrite {
 public:
  Rewrite(std::vector<SurfaceReplacement> surfaces, std::vector<std::string> values)
      : surfaces_(std::move(surfaces)), values_(values) {}

  // The text with the surfaces replaced, emptied when a value still stands
  // in it (as it stands or with its percent escapes undone); nothing when
  // it stays as it is. With `link`, a string that may be a link target.
  std::optional<std::string> operator()(const std::string& text, bool link = true) const {
    // Placing surfaces costs far more than looking for values: only where
    // something is there.
    if (!holds_value(text) && !holds_url_form(text)) return std::nullopt;
    // Placing holds some forty bytes per byte of text: a longer text that
    // holds a value is emptied rather than rewritten.
    if (text.size() > kMaxPlacedText) return std::string();
    const std::vector<ByteSpan> spans = find_in_link_target(text, surfaces_);
    std::string out = apply_spans(text, spans);
    bool changed = !spans.empty();
    // A link target whose escapes hide a value: rewritten as it reads, with
    // what a link cannot hold escaped again.
    if (link && out.find('%') != std::string::npos) {
      const std::string plain = unescaped(out);
      const std::vector<ByteSpan> hidden = find_in_link_target(plain, surfaces_);
      if (!hidden.empty()) {
        out = escaped_for_link(apply_spans(plain, hidden));
        changed = true;
      }
    }
    if (!changed && !holds_value(text)) return std::nullopt;
    if (holds_value(out)) out.clear();
    return out;
  }

  // Whether a surface stands in the text in a form with its spaces
  // written as "+", which undoing escapes does not read.
  bool holds_url_form(const std::string& text) const {
    if (text.find('+') == std::string::npos) return false;
    for (const SurfaceReplacement& s : surfaces_) {
      if (s.surface.find('+') != std::string::npos && text.find(s.surface) != std::string::npos) return true;
    }
    return false;
  }

  bool holds_value(const std::string& text) const {
    return values_.found_in(text) || (text.find('%') != std::string::npos && values_.found_in(unescaped(text)));
  }

 private:
  std::vector<SurfaceReplacement> surfaces_;
  OriginalValues values_;
};

class ObjectRewriter {
 public:
  ObjectRewriter(QPDF& pdf, const ExportSource& source)
      : kinds_(pdf),
        text_(link_target_surfaces(source), replaced_values(source, true)),
        drawing_(surfaces_of(source.replacements), replaced_values(source, false)),
        budget_(source.original_bytes.size()) {}

  std::optional<QPDFObjectHandle> string_object(QPDFObjectHandle string) const {
    const auto text = text_(string.getUTF8Value());
    if (!text) return std::nullopt;
    return QPDFObjectHandle::newUnicodeString(*text);
  }

  std::optional<QPDFObjectHandle> name_object(const std::string& key, QPDFObjectHandle name) const {
    const std::string decoded = name.getName().substr(1);
    if (!is_text_name(key, decoded)) return std::nullopt;
    const auto text = text_(decoded);
    if (!text) return std::nullopt;
    return QPDFObjectHandle::newName("/" + *text);
  }

  // The item rewritten when it is a direct string or text name; walked
  // into when it is a direct container.
  std::optional<QPDFObjectHandle> item(const std::string& key, QPDFObjectHandle item, int depth) {
    if (item.isIndirect()) return std::nullopt;  // walked on its own
    if (item.isString()) return string_object(item);
    if (item.isName()) return name_object(key, item);
    walk(item, depth + 1);
    return std::nullopt;
  }

  void walk(QPDFObjectHandle object, int depth) {
    if (depth > kMaxObjectDepth) return;
    if (object.isArray()) {
      const int n = object.getArrayNItems();
      for (int i = 0; i < n; ++i) {
        // A destination written as a name is never an array's item.
        if (auto replaced = item({}, object.getArrayItem(i), depth)) object.setArrayItem(i, *replaced);
      }
    } else if (object.isDictionary()) {
      for (const std::string& name : object.getKeys()) {
        if (auto replaced = item(name, object.getKey(name), depth)) object.replaceKey(name, *replaced);
      }
    } else if (object.isStream()) {
      walk(object.getDict(), depth + 1);
    }
  }

  // Destinations named by the keys of a /Dests dictionary.
  void rename_keys(QPDFObjectHandle dests) {
    if (!dests.isDictionary()) return;
    for (const std::string& key : dests.getKeys()) {
      const auto text = text_(key.substr(1));
      if (!text) continue;
      QPDFObjectHandle target = dests.getKey(key);
      dests.removeKey(key);
      dests.replaceKey("/" + *text, target);
    }
  }

  void stream(QPDFObjectHandle stream, bool embedded_file) {
    if (embedded_file) {
      stream.replaceStreamData("", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
      stream.getDict().removeKey("/Params");
      left_out_.insert("embedded files");
      return;
    }
    const StreamKind kind = kinds_.of(stream);
    if (kind == StreamKind::Picture || kind == StreamKind::FontProgram || kind == StreamKind::Structure) return;
    const std::optional<std::string> data = bounded_stream_data(stream, budget_);
    if (!data) return;  // not decodable: the check names it
    // A drawing is read by the strings it shows (its operators and numbers
    // are no text); anything else as it stands too.
    const bool drawing = kind == StreamKind::Drawing;
    const Rewrite& rewrite = drawing ? drawing_ : text_;
    auto holds_value = [&](const std::string& data) {
      return (!drawing && rewrite.holds_value(data)) || rewrite.holds_value(content_strings(data).text);
    };
    if (!holds_value(*data) && (drawing || !rewrite(*data, false))) return;
    std::string text;
    try {
      text = drawing ? rewrite_content_strings(*data, [&](const std::string& s) { return rewrite(s); })
                     : rewrite(*data, false).value_or(*data);
    } catch (const std::exception&) {
      text.clear();  // cannot be read as it claims to be: it keeps nothing
    }
    if (holds_value(text)) text.clear();
    stream.replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }

  std::vector<std::string> left_out() const { return {left_out_.begin(), left_out_.end()}; }

 private:
  StreamKinds kinds_;
  Rewrite text_;
  Rewrite drawing_;
  DecodeBudget budget_;
  std::set<std::string> left_out_;
};

}  // namespace

std::vector<std::string> rewrite_object_strings(QPDF& pdf, const ExportSource& source) {
  remove_scripts_and_launches(pdf);
  ObjectRewriter rewriter(pdf, source);
  // The pages' own content is edited with the pages.
  std::set<QPDFObjGen> page_contents;
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    QPDFObjectHandle contents = page.getKey("/Contents");
    if (contents.isStream()) page_contents.insert(contents.getObjGen());
    if (contents.isArray()) {
      for (int i = 0; i < contents.getArrayNItems(); ++i) page_contents.insert(contents.getArrayItem(i).getObjGen());
    }
  }
  // Files a file specification embeds (its /EF entry).
  std::set<QPDFObjGen> embedded;
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    QPDFObjectHandle dict = object.isStream() ? object.getDict() : object;
    if (!dict.isDictionary()) continue;
    if (QPDFObjectHandle files = dict.getKey("/EF"); files.isDictionary()) {
      for (const std::string& key : files.getKeys()) embedded.insert(files.getKey(key).getObjGen());
    }
  }
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    if (object.isString()) {
      if (auto replaced = rewriter.string_object(object)) pdf.replaceObject(object.getObjGen(), *replaced);
      continue;
    }
    if (object.isName()) {
      if (auto replaced = rewriter.name_object({}, object)) pdf.replaceObject(object.getObjGen(), *replaced);
      continue;
    }
    rewriter.walk(object, 0);
    if (object.isStream() && !page_contents.count(object.getObjGen())) {
      rewriter.stream(object, embedded.count(object.getObjGen()) > 0);
    }
  }
  rewriter.rename_keys(pdf.getRoot().getKey("/Dests"));
  QPDFObjectHandle trailer = pdf.getTrailer();
  for (const std::string& key : trailer.getKeys()) {
    if (key == "/ID" || key == "/Encrypt") continue;
    QPDFObjectHandle item = trailer.getKey(key);
    if (!item.isIndirect()) rewriter.walk(item, 1);
  }
  return rewriter.left_out();
}

}  // namespace veskor::backend::exporting
