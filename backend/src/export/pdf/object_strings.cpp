#include "export/pdf/object_strings.hpp"

#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>
#include <optional>
#include <set>

#include "export/bookmark_names.hpp"
#include "export/link_targets.hpp"
#include "export/original_values.hpp"
#include "export/text_decoding.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/content_strings.hpp"
#include "export/pdf/content_tokens.hpp"
#include "export/pdf/name_maps.hpp"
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

bool is_font_name(const std::string& key) { return key == "/BaseFont" || key == "/FontName"; }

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
    if (auto visible = unhidden(text, link)) return visible;
    // A value split by tags ("<span>Zimt</span><span>schnecke</span>"):
    // the text goes.
    if (!holds_value(text) && !holds_url_form(text)) return shows_value(text) ? std::optional<std::string>("") : std::nullopt;
    // UTF-16 (a text string, metadata written so) is rewritten as it reads
    // and written back in its own byte order.
    if (const auto order = utf16_order(text)) {
      const bool mark = text.size() >= 2 && (static_cast<unsigned char>(text[0]) == 0xFE || static_cast<unsigned char>(text[0]) == 0xFF);
      const std::string plain = utf16_to_utf8(text, *order);
      if (!holds_value(plain) && !holds_url_form(plain)) return std::string();
      return utf8_to_utf16((*this)(plain, link).value_or(plain), *order, mark);
    }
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
    // Markup whose character references spell a value ("Zimt&#115;chnecke"):
    // the references written as characters, and replaced in.
    if (holds_value(out)) {
      if (const auto resolved = character_references_resolved(out)) out = apply_spans(*resolved, find_in_link_target(*resolved, surfaces_));
    }
    if (holds_value(out) || shows_value(out)) out.clear();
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

  // As it stands or in any form it decodes to (percent escapes undone too).
  bool holds_value(const std::string& text) const { return values_.found_in(text); }

  // A text that holds a value once invisible characters, language escapes,
  // comments or CDATA markers are taken out of it: rewritten without them;
  // nothing when it holds none of them, or no value without them.
  std::optional<std::string> unhidden(const std::string& text, bool link) const {
    const auto order = utf16_order(text);
    const std::string plain = order ? utf16_to_utf8(text, *order) : text;
    const auto visible = without_unseen(plain, false);
    if (!visible || (!holds_value(*visible) && !shows_value(*visible))) return std::nullopt;
    std::string out = (*this)(*visible, link).value_or(*visible);
    if (!order) return out;
    const bool mark = text.size() >= 2 && (static_cast<unsigned char>(text[0]) == 0xFE || static_cast<unsigned char>(text[0]) == 0xFF);
    return utf8_to_utf16(out, *order, mark);
  }

  // Whether the text shows a value to a reader once the tags between its
  // letters are taken out as well.
  bool shows_value(const std::string& text) const {
    const auto order = utf16_order(text);
    const auto visible = without_unseen(order ? utf16_to_utf8(text, *order) : text);
    return visible && holds_value(*visible);
  }

 private:
  std::vector<SurfaceReplacement> surfaces_;
  OriginalValues values_;
};

// Names that hold a value (a resource, a marked-content tag, a structure
// type, a key of a document's own): each renamed once for the whole file,
// with the bare placeholders ("/PERSON_1"), so that a resource and the
// content that names it keep naming one another.
class NameRenames {
 public:
  NameRenames(std::vector<SurfaceReplacement> surfaces, const Rewrite& values) : surfaces_(std::move(surfaces)), values_(values) {}

  // The new name (decoded, without "/") when the name holds a value.
  std::optional<std::string> operator()(const std::string& name) {
    if (const auto known = renamed_.find(name); known != renamed_.end()) return known->second;
    if (!values_.holds_value(name)) {
      renamed_.emplace(name, std::nullopt);
      return std::nullopt;
    }
    std::vector<ByteSpan> spans = find_in_link_target(name, surfaces_);
    for (ByteSpan& span : spans) span.placeholder = bare_placeholder(span.placeholder);
    std::string base = apply_spans(name, spans);
    if (base.empty() || values_.holds_value(base)) base = "Name";
    std::string written = base;
    for (int number = 2; given_.count(written); ++number) written = base + "_" + std::to_string(number);
    given_.insert(written);
    renamed_.emplace(name, written);
    return written;
  }

 private:
  std::vector<SurfaceReplacement> surfaces_;
  const Rewrite& values_;
  std::map<std::string, std::optional<std::string>> renamed_;  // every name asked about
  std::set<std::string> given_;
};

class ObjectRewriter {
 public:
  ObjectRewriter(QPDF& pdf, const ExportSource& source)
      : kinds_(pdf),
        text_(link_target_surfaces(source), replaced_values(source, true)),
        drawing_(surfaces_of(source.replacements), replaced_values(source, false)),
        names_(link_target_surfaces(source), text_),
        budget_(source.original_bytes.size()),
        content_budget_(source.original_bytes.size()),
        maps_(pdf) {}

  std::optional<QPDFObjectHandle> string_object(QPDFObjectHandle string) const {
    const auto text = text_(string.getUTF8Value());
    if (!text) return std::nullopt;
    return QPDFObjectHandle::newUnicodeString(*text);
  }

  std::optional<QPDFObjectHandle> name_object(const std::string& key, QPDFObjectHandle name) {
    const std::string decoded = name.getName().substr(1);
    if (is_text_name(key, decoded)) {
      const auto text = text_(decoded);
      if (!text) return std::nullopt;
      return QPDFObjectHandle::newName("/" + *text);
    }
    // PDF's vocabulary stays, but for what a document names itself under
    // it: a check box's on-state (renamed as its /V and appearance states
    // are) and a font's name, renamed where it holds a whole value.
    if (names_vocabulary(key) && key != "/AS" && !(is_font_name(key) && drawing_.holds_value(decoded))) return std::nullopt;
    const auto renamed = names_(decoded);
    if (!renamed) return std::nullopt;
    return QPDFObjectHandle::newName("/" + *renamed);
  }

  // The keys of a dictionary of a document's own names that hold a value,
  // renamed.
  void rename_keys_of(QPDFObjectHandle dictionary) {
    for (const std::string& key : dictionary.getKeys()) {
      const auto renamed = names_(key.substr(1));
      if (!renamed || dictionary.hasKey("/" + *renamed)) continue;
      QPDFObjectHandle value = dictionary.getKey(key);
      dictionary.removeKey(key);
      dictionary.replaceKey("/" + *renamed, value);
    }
  }

  // A content stream's names renamed as their resources are, and, with
  // `property_strings`, the strings of its marked-content property lists
  // (/Alt, /ActualText, /E) rewritten.
  void content_tokens(QPDFObjectHandle stream, bool property_strings) {
    std::optional<std::string> rewritten;
    try {
      const std::optional<std::string> data = bounded_stream_data(stream, content_budget_);
      if (!data) return;
      rewritten = rewritten_content_tokens(*data, [&](const QPDFTokenizer::Token& token, int depth) -> std::optional<std::string> {
        if (token.getType() == QPDFTokenizer::tt_name && depth == 0) {
          const auto renamed = names_(content_name(token));
          if (renamed) return QPDFObjectHandle::newName("/" + *renamed).unparse();
        } else if (token.getType() == QPDFTokenizer::tt_comment) {
          // A comment draws nothing: one that names a value goes.
          const std::string comment = token.getValue().substr(1);
          if (text_.holds_value(comment) || text_.shows_value(comment)) return std::string("%");
        } else if (token.getType() == QPDFTokenizer::tt_word && !is_content_operator(token.getValue())) {
          // A bare word no reader knows stays a word (whatever follows it
          // keeps its operands), renamed.
          if (const auto renamed = names_(token.getValue())) return *renamed;
        } else if (property_strings && depth > 0 && token.getType() == QPDFTokenizer::tt_string) {
          if (const auto text = text_(token.getValue())) return QPDFObjectHandle::newString(*text).unparse();
        }
        return std::nullopt;
      });
    } catch (const std::exception&) {
      return;  // cannot be read (or past the budget): the check names what it still holds
    }
    if (rewritten) stream.replaceStreamData(*rewritten, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }

  // The item rewritten when it is a direct string or text name; walked
  // into when it is a direct container.
  std::optional<QPDFObjectHandle> item(const std::string& key, QPDFObjectHandle item, int depth) {
    if (item.isIndirect()) return std::nullopt;  // walked on its own
    if (item.isString()) return string_object(item);
    if (item.isName()) return name_object(key, item);
    walk(item, depth + 1, key);
    return std::nullopt;
  }

  void walk(QPDFObjectHandle object, int depth, const std::string& parent_key = {}) {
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
      if (maps_.keys_are_names(object, parent_key)) rename_keys_of(object);
      // An annotation's appearance states are named by its on-states.
      if (QPDFObjectHandle ap = object.getKey("/AP"); ap.isDictionary()) {
        for (const char* kind : {"/N", "/D", "/R"}) {
          if (QPDFObjectHandle states = ap.getKey(kind); states.isDictionary() && !states.isStream()) rename_keys_of(states);
        }
      }
    } else if (object.isStream()) {
      walk(object.getDict(), depth + 1);
    }
  }

  bool is_drawing(QPDFObjectHandle stream) const { return kinds_.of(stream) == StreamKind::Drawing; }

  // Whether a text holds a value as strings and names are searched.
  bool holds_value(const std::string& text) const { return text_.holds_value(text) || text_.shows_value(text); }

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
      if (!drawing && rewrite.holds_value(data)) return true;
      const std::string shown = content_strings(data).text;
      if (rewrite.holds_value(shown)) return true;
      const auto visible = drawing ? without_unseen(shown) : std::nullopt;
      return visible && rewrite.holds_value(*visible);
    };
    if (!holds_value(*data) && (drawing || !rewrite(*data, false))) return;
    std::string text;
    try {
      text = drawing ? rewrite_content_strings(*data, [&](const std::string& s) { return rewrite(s); })
                     : rewrite(*data, false).value_or(*data);
    } catch (const std::exception&) {
      text.clear();  // cannot be read as it claims to be: it keeps nothing
    }
    // A drawing that still shows a value (split over strings, joined to its
    // neighbours) keeps what was rewritten: the page editor takes the
    // value's glyphs out where they are drawn, and the check reads what is
    // left. Emptying it would take every word and line of the page along.
    if (holds_value(text) && !drawing) text.clear();
    stream.replaceStreamData(text, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }

  std::vector<std::string> left_out() const { return {left_out_.begin(), left_out_.end()}; }

 private:
  StreamKinds kinds_;
  Rewrite text_;
  Rewrite drawing_;
  NameRenames names_;
  DecodeBudget budget_;
  DecodeBudget content_budget_;  // content streams read again for their names
  NameMaps maps_;
  std::set<std::string> left_out_;
};

}  // namespace

namespace {

// The forms of the resources that `used` does not name taken out of the
// holder's own copy of them (others may share the dictionaries).
void keep_drawn_forms(QPDFObjectHandle holder, QPDFObjectHandle resources, const std::set<std::string>& used) {
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  std::vector<std::string> undrawn;
  // Forms only: a picture is named to the user by the check wherever it stands.
  for (const std::string& key : xobjects.getKeys()) {
    QPDFObjectHandle xobject = xobjects.getKey(key);
    if (!used.count(key.substr(1)) && xobject.isStream() && !xobject.isImage(false)) undrawn.push_back(key);
  }
  if (undrawn.empty()) return;
  resources = resources.shallowCopy();
  xobjects = xobjects.shallowCopy();
  for (const std::string& key : undrawn) xobjects.removeKey(key);
  resources.replaceKey("/XObject", xobjects);
  holder.replaceKey("/Resources", resources);
}

// Form XObjects a page's or a form's resources hold but nothing on it names
// (its content, the forms it holds, its Type 3 glyphs): nothing draws them,
// so they are not written.
void remove_undrawn_xobjects(QPDF& pdf) {
  for (QPDFObjectHandle page : pdf.getAllPages()) {
    QPDFObjectHandle resources = page.getKey("/Resources");
    if (!resources.isDictionary() || !resources.getKey("/XObject").isDictionary()) continue;
    // The names the page's content uses, and the content of every form its
    // resources hold (a form without resources of its own draws with the
    // page's).
    std::set<std::string> used;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    try {
      std::string content;
      auto add = [&](QPDFObjectHandle stream) {
        auto data = stream.getStreamData(qpdf_dl_generalized);
        content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        content += '\n';
      };
      for (QPDFObjectHandle stream : QPDFPageObjectHelper(page).getPageContents()) add(stream);
      // Glyphs of a Type 3 font without resources of their own draw with the page's.
      QPDFObjectHandle fonts = resources.getKey("/Font");
      for (const std::string& key : fonts.isDictionary() ? fonts.getKeys() : std::set<std::string>{}) {
        QPDFObjectHandle procs = fonts.getKey(key).isDictionary() ? fonts.getKey(key).getKey("/CharProcs") : QPDFObjectHandle::newNull();
        for (const std::string& glyph : procs.isDictionary() ? procs.getKeys() : std::set<std::string>{}) {
          if (procs.getKey(glyph).isStream()) add(procs.getKey(glyph));
        }
      }
      std::set<QPDFObjGen> seen;
      std::vector<QPDFObjectHandle> forms;
      for (const std::string& key : xobjects.getKeys()) forms.push_back(xobjects.getKey(key));
      while (!forms.empty() && seen.size() < 4096) {
        QPDFObjectHandle form = forms.back();
        forms.pop_back();
        if (!form.isStream() || form.isImage(false) || (form.isIndirect() && !seen.insert(form.getObjGen()).second)) continue;
        add(form);
        QPDFObjectHandle inner = form.getDict().getKey("/Resources").getKey("/XObject");
        for (const std::string& key : inner.isDictionary() ? inner.getKeys() : std::set<std::string>{}) forms.push_back(inner.getKey(key));
      }
      used = content_names(content);
    } catch (const std::exception&) {
      continue;  // content that cannot be read keeps what it may draw
    }
    keep_drawn_forms(page, resources, used);
  }
  // A form's own resources likewise: an edited copy of a form without
  // resources of its own holds the page's, the original among them.
  for (QPDFObjectHandle form : pdf.getAllObjects()) {
    if (!form.isFormXObject()) continue;
    QPDFObjectHandle resources = form.getDict().getKey("/Resources");
    if (!resources.isDictionary() || !resources.getKey("/XObject").isDictionary()) continue;
    std::set<std::string> used;
    try {
      std::string content;
      std::set<QPDFObjGen> seen{form.getObjGen()};
      std::vector<QPDFObjectHandle> drawing = {form};
      // Forms it holds without resources of their own draw with its.
      while (!drawing.empty() && seen.size() < 4096) {
        QPDFObjectHandle next = drawing.back();
        drawing.pop_back();
        auto data = next.getStreamData(qpdf_dl_generalized);
        content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        content += '\n';
        QPDFObjectHandle inner = resources.getKey("/XObject");
        for (const std::string& key : inner.getKeys()) {
          QPDFObjectHandle x = inner.getKey(key);
          if (x.isFormXObject() && !x.getDict().hasKey("/Resources") && seen.insert(x.getObjGen()).second) drawing.push_back(x);
        }
      }
      used = content_names(content);
    } catch (const std::exception&) {
      continue;
    }
    keep_drawn_forms(form.getDict(), resources, used);
  }
}

}  // namespace

std::vector<std::string> rewrite_object_strings(QPDF& pdf, const ExportSource& source) {
  remove_scripts_and_launches(pdf);
  // XFA forms carry their own data and scripts; the AcroForm fields stay.
  if (QPDFObjectHandle form = pdf.getRoot().getKey("/AcroForm"); form.isDictionary()) form.removeKey("/XFA");
  pdf.getRoot().removeKey("/NeedsRendering");
  // Made anew by the writer: the old one may have been made from anything.
  pdf.getTrailer().removeKey("/ID");
  remove_undrawn_xobjects(pdf);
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
    if (object.isStream() && (page_contents.count(object.getObjGen()) || rewriter.is_drawing(object))) {
      rewriter.content_tokens(object, true);
    }
  }
  rewriter.rename_keys(pdf.getRoot().getKey("/Dests"));
  QPDFObjectHandle trailer = pdf.getTrailer();
  for (const std::string& key : trailer.getKeys()) {
    if (key == "/ID" || key == "/Encrypt") continue;
    // A key of the trailer no reader knows means nothing: one that holds a
    // value goes with what it holds.
    if (!is_pdf_word(key.substr(1)) && rewriter.holds_value(key.substr(1))) {
      trailer.removeKey(key);
      continue;
    }
    QPDFObjectHandle item = trailer.getKey(key);
    if (!item.isIndirect()) rewriter.walk(item, 1);
  }
  return rewriter.left_out();
}

}  // namespace veskor::backend::exporting
