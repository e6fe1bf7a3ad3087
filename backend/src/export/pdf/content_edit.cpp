/*
 * Writes a page's planned edits into its content, its form XObjects and its annotation
 * appearances. apply_page_edits gives the page resources of its own and runs the page content
 * through a ContentEditor. Through the walker's show hooks, that editor rewrites operators that
 * lose glyphs and draws placeholders. PageEditor then descends through the /XObject forms and /AP
 * streams. It copies each form that changes, or that draws a changed form, into a new indirect
 * object, and remembers the result per object id in done_, so each form is edited once per page.
 */
#include "export/pdf/content_edit.hpp"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QUtil.hh>

#include <cmath>

#include "export/pdf/glyph_boxes.hpp"
#include "export/pdf/pdf_number.hpp"
#include "export/pdf/text_state.hpp"

namespace veskor::backend::exporting {
namespace {

std::string number(double value) { return pdf_number(value, 5); }

// Hex strings carry any byte, parentheses and backslashes included, without escaping.
std::string hex(std::string_view bytes) { return "<" + QUtil::hex_encode(std::string(bytes)) + ">"; }

// The six numbers in the a b c d e f order that Tm expects.
std::string matrix(const PdfMatrix& m) {
  return number(m.a) + " " + number(m.b) + " " + number(m.c) + " " + number(m.d) + " " + number(m.e) + " " +
         number(m.f);
}

// Adds the standard fonts the stream's placeholders need to its resources
// (a fresh /Font dictionary of its own), each under a fresh name and as an
// object of its own, as readers expect a font to be.
std::map<std::string, std::string> add_standard_fonts(QPDF& pdf, QPDFObjectHandle resources,
                                                      const StreamEdits& edits) {
  std::map<std::string, std::string> names;
  for (const auto& [op, spots] : edits.spots) {
    for (const PlaceholderSpot& spot : spots) {
      // Each font is added once per stream; `names` maps its base font name to the resource name
      // it was given.
      if (spot.run.standard.empty() || names.count(spot.run.standard)) continue;
      QPDFObjectHandle fonts = resources.getKey("/Font");
      // The /Font dictionary is replaced by a shallow copy, so a dictionary shared with other
      // resources keeps its entries.
      fonts = fonts.isDictionary() ? fonts.shallowCopy() : QPDFObjectHandle::newDictionary();
      resources.replaceKey("/Font", fonts);
      int suffix = 1;
      // qpdf advances `suffix` from 1 until the name is unused in these resources.
      const std::string name = resources.getUniqueResourceName("/VxPlaceholder", suffix);
      fonts.replaceKey(name, pdf.makeIndirectObject(QPDFObjectHandle::parse(
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /" + spot.run.standard +
                                 " /Encoding /WinAnsiEncoding >>")));
      names[spot.run.standard] = name;
    }
  }
  return names;
}

// A ContentWalker whose on_show answers true when it has written the operator's replacement itself
// through put. Operators it leaves alone pass through as written, and after_show then adds any
// placeholders for them.
class ContentEditor : public ContentWalker {
 public:
  ContentEditor(QPDFObjectHandle resources, FontCache& fonts, const StreamEdits& edits,
                std::map<std::string, std::string> standard_fonts)
      : ContentWalker(resources, PdfMatrix{}, fonts, true), edits_(edits), standard_fonts_(std::move(standard_fonts)) {}

 protected:
  bool on_show(std::size_t index, const ShowOperation& show) override {
    const auto removed = edits_.removed.find(index);
    // Operators that lose no glyphs are left as written; their placeholders are drawn in
    // after_show.
    if (removed == edits_.removed.end() || removed->second.empty()) return false;
    const TextParams& text = state().text;
    // Written on a line of its own: the operator before it ends without a
    // space, and the line move of ' and " must stand apart from it.
    put("\n");
    if (show.op == "'" || show.op == "\"") put(line_move(show));
    // One TJ array is built: kept bytes gather into a hex string, and the advances of removed
    // glyphs gather into `gap`, written as a displacement.
    std::string out = "[";
    std::string kept;
    double gap = 0;
    auto close_kept = [&] {
      if (!kept.empty()) out += hex(kept) + " ";
      kept.clear();
    };
    auto close_gap = [&] {
      // The displacement is in thousandths of the font size times horizontal scaling, and negative
      // moves right: a gap of 6 at size 12 and scale 1 becomes -500.
      if (gap != 0) out += number(-gap * 1000.0 / (text.size * text.scale)) + " ";
      gap = 0;
    };
    const auto spots = edits_.spots.find(index);
    // Marks the operator so that after() does not draw its placeholders a second time.
    if (spots != edits_.spots.end()) drawn_.insert(index);
    std::size_t g = 0;
    for (std::size_t e = 0; e < show.elements.size(); ++e) {
      const QPDFTokenizer::Token& element = show.elements[e];
      if (element.getType() != QPDFTokenizer::tt_string) {
        // The array's own numbers are copied raw after the pending bytes and gap, so their order
        // is kept.
        close_kept();
        close_gap();
        out += element.getRawValue() + " ";
        continue;
      }
      const std::string bytes = element.getValue();
      // `g` runs on across elements, and each element takes the glyphs that name its index.
      for (; g < show.glyphs.size() && show.glyphs[g].element == e; ++g) {
        const PlacedGlyph& glyph = show.glyphs[g];
        if (spots != edits_.spots.end()) {
          for (const PlaceholderSpot& spot : spots->second) {
            if (spot.glyph != g) continue;
            close_kept();
            close_gap();
            // The placeholder comes before glyph `g`: the array is closed, the placeholder drawn,
            // and the state and position set back to that glyph's text matrix before a new array
            // opens.
            out += "] TJ\n" + shown(spot) + restored(glyph.text_matrix) + "\n[";
          }
        }
        if (removed->second.count(g)) {
          close_kept();
          gap += glyph.advance;
        } else {
          close_gap();
          // A kept glyph contributes its own bytes of the decoded string, found by its offset and
          // length.
          kept += bytes.substr(glyph.shown.offset, glyph.shown.length);
        }
      }
    }
    close_kept();
    close_gap();
    out += "] TJ\n";
    put(out);
    return true;
  }

  void after_show(std::size_t index) override { after(index); }

 private:
  // What ' and " do before they show their string, as operators of their
  // own: " sets the word and character spacing from its own operands (the
  // two before the string, as the walker reads them), both move to the
  // next line.
  static std::string line_move(const ShowOperation& show) {
    std::string out;
    const auto& operands = show.operands;
    // The " operator's operands read "aw ac string", so `2 1 (x) "` yields "2 Tw 1 Tc T*". Spacing
    // operands that are not numbers are dropped, and T* is still written.
    if (show.op == "\"" && operands.size() >= 3) {
      const QPDFTokenizer::Token& word = operands[operands.size() - 3];
      const QPDFTokenizer::Token& character = operands[operands.size() - 2];
      if (is_number(word) && is_number(character)) {
        out += word.getRawValue() + " Tw " + character.getRawValue() + " Tc ";
      }
    }
    return out + "T*\n";
  }

  static bool is_number(const QPDFTokenizer::Token& t) {
    return t.getType() == QPDFTokenizer::tt_integer || t.getType() == QPDFTokenizer::tt_real;
  }

  // The placeholder set in its font, scaling and place.
  std::string shown(const PlaceholderSpot& spot) {
    // A placeholder in a base font uses the resource name add_standard_fonts gave it; otherwise it
    // uses the spot's own font token.
    const std::string font = spot.run.standard.empty() ? spot.font_token : standard_fonts_[spot.run.standard];
    // Tz takes a percentage, so scale 1 is written as 100. Tc and Tw are zeroed so that the
    // stream's spacing does not spread the placeholder.
    return font + " " + number(spot.size) + " Tf " + number(spot.scale * 100) + " Tz 0 Tc 0 Tw " +
           matrix(spot.text_matrix) + " Tm " + hex(spot.run.bytes) + " Tj\n";
  }

  // The text state as the stream had it, the text position at `at` (on the
  // current line).
  std::string restored(const PdfMatrix& at) {
    const TextParams& text = state().text;
    // Tm is set to the line matrix rather than to `at`, so later T* or Td moves still start from
    // the stream's line origin.
    std::string out = text.font_token + " " + number(text.size) + " Tf " + number(text.scale * 100) + " Tz " +
                      number(text.char_spacing) + " Tc " + number(text.word_spacing) + " Tw " +
                      matrix(line_matrix()) + " Tm";
    // A singular line matrix has no inverse; the position then stays at the line's start.
    if (const auto inverse = line_matrix().inverse()) {
      const PdfMatrix moved = at * *inverse;
      if (std::fabs(moved.e) > 1e-9 && text.size * text.scale != 0) {
        // The move along the line is a TJ displacement: an offset of 30 at size 10 and scale 1 is
        // written as [-3000] TJ.
        out += " [" + number(-moved.e * 1000.0 / (text.size * text.scale)) + "] TJ";
      }
    }
    return out;
  }

  // Placeholders of an operator written as it stood: after it.
  void after(std::size_t index) {
    const auto spots = edits_.spots.find(index);
    // Each operator's placeholders are drawn once, whether here or inside on_show.
    if (spots == edits_.spots.end() || drawn_.count(index)) return;
    drawn_.insert(index);
    std::string out = "\n";
    for (const PlaceholderSpot& spot : spots->second) out += shown(spot);
    put(out + restored(text_matrix()) + "\n");
  }

  const StreamEdits& edits_;
  std::map<std::string, std::string> standard_fonts_;
  // Operator indexes whose placeholders have been written.
  std::set<std::size_t> drawn_;
};

// Edits one page. done_ holds, per form id, the copy made for this page, or nothing when the form
// is unchanged or still being edited.
class PageEditor {
 public:
  PageEditor(QPDF& pdf, const PageEdits& edits, FontCache& fonts) : pdf_(pdf), edits_(edits), fonts_(fonts) {}

  // The stream's content with its edits.
  template <typename Filter>
  std::string edited(QPDFObjectHandle resources, const StreamEdits& edits, Filter filter) {
    std::string content;
    Pl_String sink("edited content", nullptr, content);
    // add_standard_fonts adds to `resources` before the editor reads them, so the editor's font
    // names resolve.
    ContentEditor editor(resources, fonts_, edits, add_standard_fonts(pdf_, resources, edits));
    filter(&editor, &sink);
    return content;
  }

  // A copy of the form for this page when it or a form it draws changes.
  std::optional<QPDFObjectHandle> edited_form(QPDFObjectHandle form, QPDFObjectHandle parent_resources, int depth) {
    const QPDFObjGen id = form.getObjGen();
    // Past kMaxFormDepth, or for a stream that is not indirect, no copy is made.
    if (depth > kMaxFormDepth || !id.isIndirect()) return std::nullopt;
    if (auto done = done_.find(id); done != done_.end()) return done->second;
    done_[id] = std::nullopt;  // a form drawing itself stops here
    // The form's data is read from the original stream, and only the copy is changed.
    QPDFObjectHandle copy = form.copyStream();
    QPDFObjectHandle dict = copy.getDict();
    QPDFObjectHandle resources = dict.getKey("/Resources");
    // A form with no /Resources takes a copy of its parent's, so the fonts and forms added here do
    // not touch the parent.
    resources = resources.isDictionary() ? resources.shallowCopy() : parent_resources.isDictionary() ? parent_resources.shallowCopy() : QPDFObjectHandle::newDictionary();
    // Nested forms are edited first, so a change deep down makes every form above it a copy too.
    bool changed = edit_forms_in(resources, depth + 1);
    const auto edits = edits_.find(id);
    if (edits != edits_.end()) {
      const std::string content = edited(resources, edits->second, [&](ContentEditor* editor, Pipeline* sink) {
        form.filterAsContents(editor, sink);
      });
      // Null filter and decode parameters store the new content unfiltered.
      copy.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
      changed = true;
    }
    if (!changed) return std::nullopt;
    dict.replaceKey("/Resources", resources);
    QPDFObjectHandle indirect = pdf_.makeIndirectObject(copy);
    // Every reference to this form on the page then shares the one copy.
    done_[id] = indirect;
    return indirect;
  }

  // Puts each changed form of the resources in place; whether any changed.
  bool edit_forms_in(QPDFObjectHandle resources, int depth) {
    if (!resources.isDictionary()) return false;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return false;
    // The /XObject dictionary is copied and put back only when some form changed, so a shared
    // dictionary stays as it was.
    QPDFObjectHandle copy = xobjects.shallowCopy();
    bool changed = false;
    for (const std::string& key : copy.getKeys()) {
      QPDFObjectHandle x = copy.getKey(key);
      // Images and other XObjects are skipped.
      if (!x.isFormXObject()) continue;
      if (auto edited = edited_form(x, resources, depth)) {
        copy.replaceKey(key, *edited);
        changed = true;
      }
    }
    if (changed) resources.replaceKey("/XObject", copy);
    return changed;
  }

  void edit_appearance(QPDFObjectHandle annotation, QPDFObjectHandle page_resources) {
    QPDFObjectHandle ap = annotation.getKey("/AP");
    if (!ap.isDictionary()) return;
    QPDFObjectHandle copy = ap.shallowCopy();
    bool changed = false;
    for (const std::string& kind : copy.getKeys()) {
      QPDFObjectHandle entry = copy.getKey(kind);
      if (entry.isStream()) {
        // An appearance is either a stream or a dictionary of appearance-state streams; both are
        // edited as forms at depth 1.
        if (auto edited = edited_form(entry, page_resources, 1)) {
          copy.replaceKey(kind, *edited);
          changed = true;
        }
      } else if (entry.isDictionary()) {
        QPDFObjectHandle states = entry.shallowCopy();
        bool states_changed = false;
        for (const std::string& state : states.getKeys()) {
          if (!states.getKey(state).isStream()) continue;
          if (auto edited = edited_form(states.getKey(state), page_resources, 1)) {
            states.replaceKey(state, *edited);
            states_changed = true;
          }
        }
        if (states_changed) {
          copy.replaceKey(kind, states);
          changed = true;
        }
      }
    }
    if (changed) annotation.replaceKey("/AP", copy);
  }

 private:
  QPDF& pdf_;
  const PageEdits& edits_;
  FontCache& fonts_;
  std::map<QPDFObjGen, std::optional<QPDFObjectHandle>> done_;
};

}  // namespace

void apply_page_edits(QPDF& pdf, QPDFPageObjectHelper& page, const PageEdits& edits, FontCache& fonts) {
  PageEditor editor(pdf, edits, fonts);
  QPDFObjectHandle page_object = page.getObjectHandle();
  // The page's own resources: others may share the dictionary it names.
  QPDFObjectHandle resources = page.getAttribute("/Resources", false);
  // The copy becomes the page's own /Resources, so resources that were inherited or shared stay
  // untouched for other pages.
  resources = resources.isDictionary() ? resources.shallowCopy() : QPDFObjectHandle::newDictionary();
  page_object.replaceKey("/Resources", resources);
  // Appearances without resources of their own read the page's as they stood.
  const QPDFObjectHandle original_resources = resources.shallowCopy();
  const auto own = edits.find(page_object.getObjGen());
  if (own != edits.end()) {
    const std::string content = editor.edited(resources, own->second, [&](ContentEditor* e, Pipeline* sink) {
      page.filterContents(e, sink);
    });
    // One new stream replaces /Contents, whether it was a single stream or an array of them.
    page_object.replaceKey("/Contents", pdf.newStream(content));
  }
  // Forms are edited after the page content, against the resources that the content edit may have
  // added fonts to.
  editor.edit_forms_in(resources, 1);
  for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations()) {
    editor.edit_appearance(annotation.getObjectHandle(), original_resources);
  }
}

}  // namespace veskor::backend::exporting
