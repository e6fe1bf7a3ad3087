/*
 * Removes the text a page shows and keeps everything else it draws. TextShowFilter rewrites a
 * content stream token by token: it drops the text-showing operators with their operands, keeps
 * the line moves and spacing they imply, and empties marked-content strings. It also counts each
 * run as visible or invisible by the render mode, which it tracks on its own q/Q stack. Stripper
 * runs the same filter over the form XObjects in the resources and over annotation appearance
 * streams, recursing to a fixed depth. Each stripped stream is a new indirect copy, and copies_
 * makes a form reached twice be copied only once.
 */
#include "export/pdf/text_strip.hpp"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <map>
#include <stdexcept>
#include <vector>

namespace veskor::backend::exporting {
namespace {

// Bounds the recursion through forms that draw forms, a cycle included. Deeper nesting fails the
// page with an exception.
constexpr int kMaxFormDepth = 12;

// Removes Tj, TJ, ' and " with their operands; " keeps its spacing and line
// move, ' its line move.
class TextShowFilter : public QPDFObjectHandle::TokenFilter {
 public:
  explicit TextShowFilter(StrippedText& stats) : stats_(stats) {}

  void handleToken(QPDFTokenizer::Token const& token) override {
    switch (token.getType()) {
      // An unreadable token aborts the whole strip by exception instead of passing through.
      case QPDFTokenizer::tt_bad: throw std::runtime_error("unreadable content stream");
      case QPDFTokenizer::tt_word: operator_(token); break;
      default: operands_.push_back(token); break;
    }
  }

  void handleEOF() override { flush(); }

 private:
  std::vector<QPDFTokenizer::Token> values() const {
    std::vector<QPDFTokenizer::Token> out;
    for (const auto& t : operands_) {
      if (t.getType() != QPDFTokenizer::tt_space && t.getType() != QPDFTokenizer::tt_comment) out.push_back(t);
    }
    return out;
  }

  static bool is_number(const QPDFTokenizer::Token& t) {
    return t.getType() == QPDFTokenizer::tt_integer || t.getType() == QPDFTokenizer::tt_real;
  }

  void count_run() {
    const int mode = modes_.back();
    // Modes 3 and 7 paint nothing, so their runs count as invisible. Modes 4 to 7 add the text to
    // the clipping path, so removing them changes what the page clips.
    if (mode == 3 || mode == 7) ++stats_.invisible_runs;
    else ++stats_.visible_runs;
    if (mode >= 4) stats_.clipped_by_text = true;
  }

  void operator_(QPDFTokenizer::Token const& token) {
    const std::string& op = token.getValue();
    if (op == "Tj" || op == "TJ") {
      count_run();
      operands_.clear();
      // The operator and its operands vanish, and the newline keeps the tokens around them apart.
      write("\n");
      return;
    }
    if (op == "'") {
      count_run();
      operands_.clear();
      // ' also moves to the next line, and T* alone reproduces that move.
      write("\nT*\n");
      return;
    }
    if (op == "\"") {
      count_run();
      const auto v = values();
      operands_.clear();
      // The word and character spacing it sets: the two numbers before its
      // string (never a string, which would show again).
      if (v.size() >= 3 && is_number(v[v.size() - 3]) && is_number(v[v.size() - 2])) {
        // "2 1 (x) \"" becomes "2 Tw 1 Tc" followed by T*, which keeps the spacing and the line
        // move and loses the string.
        write("\n" + v[v.size() - 3].getRawValue() + " Tw " + v[v.size() - 2].getRawValue() + " Tc");
      }
      write("\nT*\n");
      return;
    }
    if (op == "Tr") {
      const auto v = values();
      int mode = 0;
      // Only an integer operand changes the mode, and an integer that fails to parse sets 0. A
      // real or missing operand leaves the mode as it was.
      if (!v.empty() && v.back().getType() == QPDFTokenizer::tt_integer) {
        std::string_view text = v.back().getValue();
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        if (std::from_chars(text.data(), text.data() + text.size(), mode).ec != std::errc()) mode = 0;
        modes_.back() = mode;
      }
    } else if (op == "q") {
      // q and Q save and restore the render mode as they do the graphics state. The base entry is
      // never popped.
      modes_.push_back(modes_.back());
    } else if (op == "Q") {
      if (modes_.size() > 1) modes_.pop_back();
    } else if (op == "BDC" || op == "DP") {
      // Alternate and actual text name what the glyphs showed.
      for (auto& t : operands_) {
        // Every string operand becomes empty, strings inside an inline property dictionary
        // included.
        if (t.getType() == QPDFTokenizer::tt_string) t = QPDFTokenizer::Token(QPDFTokenizer::tt_string, "", "()", "");
      }
    }
    // Any other operator passes through unchanged, with its operands in their place.
    flush();
    writeToken(token);
  }

  void flush() {
    for (const auto& t : operands_) writeToken(t);
    operands_.clear();
  }

  StrippedText& stats_;
  std::vector<QPDFTokenizer::Token> operands_;
  std::vector<int> modes_{0};
};

class Stripper {
 public:
  Stripper(QPDF& pdf, StrippedText& stats) : pdf_(pdf), stats_(stats) {}

  // A copy of the form (or appearance) stream without its text; forms it
  // draws in turn are copied the same way.
  QPDFObjectHandle stripped_form(QPDFObjectHandle form, int depth) {
    if (depth > kMaxFormDepth) throw std::runtime_error("forms nested too deep");
    const QPDFObjGen id = form.getObjGen();
    if (id.isIndirect()) {
      // Only indirect forms are cached. Because a copy is recorded only once it is finished, a
      // cycle of forms runs into the depth limit instead of the cache.
      if (auto done = copies_.find(id); done != copies_.end()) return done->second;
    }
    std::string content;
    Pl_String sink("stripped form", nullptr, content);
    TextShowFilter filter(stats_);
    // The counts from forms add to the same stats as the page's own runs.
    form.filterAsContents(&filter, &sink);
    QPDFObjectHandle copy = form.copyStream();
    // With a null filter and decode parameters, the stripped content is stored unencoded.
    copy.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    QPDFObjectHandle dict = copy.getDict();
    if (dict.hasKey("/Resources")) {
      // The copy gets its own resources dictionary, so replacing forms in it leaves the dictionary
      // of the original form as it was.
      QPDFObjectHandle resources = dict.getKey("/Resources").shallowCopy();
      dict.replaceKey("/Resources", resources);
      strip_resources(resources, depth + 1);
    }
    QPDFObjectHandle indirect = pdf_.makeIndirectObject(copy);
    if (id.isIndirect()) copies_[id] = indirect;
    return indirect;
  }

  // Replaces each form XObject of the resources by its stripped copy.
  void strip_resources(QPDFObjectHandle resources, int depth) {
    if (!resources.isDictionary() || !resources.hasKey("/XObject")) return;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    // The /XObject dictionary is copied before its entries are replaced, so other holders of the
    // original dictionary still point at the unstripped forms.
    xobjects = xobjects.shallowCopy();
    resources.replaceKey("/XObject", xobjects);
    for (const std::string& key : xobjects.getKeys()) {
      QPDFObjectHandle x = xobjects.getKey(key);
      if (x.isFormXObject()) xobjects.replaceKey(key, stripped_form(x, depth));
    }
  }

  // Each appearance stream of the annotation (one per state) stripped.
  void strip_appearances(QPDFObjectHandle annotation) {
    QPDFObjectHandle ap = annotation.getKey("/AP");
    if (!ap.isDictionary()) return;
    ap = ap.shallowCopy();
    for (const std::string& kind : ap.getKeys()) {
      QPDFObjectHandle entry = ap.getKey(kind);
      if (entry.isStream()) {
        // An appearance entry is either one stream or a dictionary of streams keyed by appearance
        // state. Both are stripped at depth 1, as forms of a page are.
        ap.replaceKey(kind, stripped_form(entry, 1));
      } else if (entry.isDictionary()) {
        QPDFObjectHandle states = entry.shallowCopy();
        for (const std::string& state : states.getKeys()) {
          if (states.getKey(state).isStream()) states.replaceKey(state, stripped_form(states.getKey(state), 1));
        }
        ap.replaceKey(kind, states);
      }
    }
    // The annotation now holds a new /AP, and the dictionaries it held before are left as they
    // were.
    annotation.replaceKey("/AP", ap);
  }

 private:
  QPDF& pdf_;
  StrippedText& stats_;
  std::map<QPDFObjGen, QPDFObjectHandle> copies_;
};

}  // namespace

StrippedText strip_page_text(QPDF& pdf, QPDFPageObjectHelper& page) {
  StrippedText stats;
  // The page's /Contents are not changed: the stripped stream text is only collected in
  // stats.content. The resources and annotations below, however, are changed on the page itself.
  Pl_String sink("stripped page", nullptr, stats.content);
  TextShowFilter filter(stats);
  page.filterContents(&filter, &sink);
  Stripper stripper(pdf, stats);
  // With true, qpdf replaces an indirect or inherited /Resources with a shallow copy held by the
  // page, so only this page's entry is edited.
  stripper.strip_resources(page.getAttribute("/Resources", true), 1);
  for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations()) {
    stripper.strip_appearances(annotation.getObjectHandle());
  }
  return stats;
}

}  // namespace veskor::backend::exporting
