#include "export/pdf/kept_pages.hpp"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <set>
#include <stdexcept>

#include "export/original_values.hpp"
#include "export/pdf/bounded_decode.hpp"
#include "export/pdf/leaking_words.hpp"
#include "export/pdf/object_strings.hpp"
#include "export/pdf/page_space.hpp"
#include "export/pdf/pages_with_values.hpp"
#include "export/pdf/page_words.hpp"
#include "export/pdf/pdf_number.hpp"
#include "export/pdf/text_edit.hpp"
#include "export/pdf/text_overlay.hpp"
#include "export/pdf/text_strip.hpp"
#include "export/pdf/word_replacement.hpp"

namespace veskor::backend::exporting {
namespace {

// How a page comes into the export: as it was; with its values' glyphs
// edited out and the placeholders drawn in their room; with all its text
// drawn anew on top; drawn anew without the words that still read a value;
// without any text. These three keep the page's pictures and drawings
// where its text can be taken out of its content alone. Last, set anew from
// its words (without those that read a value), for a page whose content
// still reads one without its text operators.
enum class PageMode { Kept, Edited, TextRedrawn, SetAnew, TextLeftOut, Bare };

// The rewrites after the first that may take further pages a step down.
constexpr int kMaxRewrites = 4;

// A number as PDF content writes it, whatever the locale.
std::string number(double value) { return pdf_number(value, 4); }

// The matrix that carries the overlay page (drawn in the page's display
// space) onto the page's default user space.
std::string overlay_matrix(const PageWords& page) {
  const PdfMatrix m = shown_to_user(page);
  return number(m.a) + " " + number(m.b) + " " + number(m.c) + " " + number(m.d) + " " + number(m.e) + " " +
         number(m.f);
}

std::string page_part(std::size_t index, const char* what) {
  return "page " + std::to_string(index + 1) + " (" + what + ")";
}

std::string owned(gchar* text) {
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

// Whether the text holds a letter of a right-to-left script (Hebrew, Arabic
// and their neighbours).
bool right_to_left(const std::string& text) {
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF)) return true;
  }
  return false;
}

// The text with each run of white space as one space.
std::string single_spaced(const std::string& text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    const bool white = c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f';
    if (white) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// The single-spaced text with the space after a hyphen taken out ("15- 19"
// as "15-19").
std::string hyphen_joined(const std::string& spaced) {
  std::string out;
  for (std::size_t i = 0; i < spaced.size(); ++i) {
    if (spaced[i] == ' ' && i > 0 && spaced[i - 1] == '-') continue;
    out += spaced[i];
  }
  return out;
}

// The surfaces in the cases text is commonly set in as well (all lower, all
// upper, each word capitalised): the check folds case, so a heading in
// capitals must not keep a value; right-to-left values as they are seen, and
// values with their ligatures spelt out.
std::vector<SurfaceReplacement> with_case_forms(const std::vector<SurfaceReplacement>& surfaces) {
  std::vector<SurfaceReplacement> out = surfaces;
  std::set<std::string> seen;
  for (const SurfaceReplacement& s : surfaces) seen.insert(s.surface);
  auto add = [&](std::string form, const std::string& placeholder) {
    if (!form.empty() && seen.insert(form).second) out.push_back({std::move(form), placeholder});
  };
  for (const SurfaceReplacement& s : surfaces) {
    const gssize size = static_cast<gssize>(s.surface.size());
    const std::string lower = owned(g_utf8_strdown(s.surface.data(), size));
    add(lower, s.placeholder);
    add(owned(g_utf8_strup(s.surface.data(), size)), s.placeholder);
    std::string title;
    bool start = true;
    for (const char* p = lower.c_str(); *p; p = g_utf8_next_char(p)) {
      const gunichar c = g_utf8_get_char(p);
      char buffer[8];
      const gunichar shown = start ? g_unichar_totitle(c) : c;
      title.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(shown, buffer)));
      start = !g_unichar_isalnum(c);
    }
    add(title, s.placeholder);
    // Right-to-left script is drawn, and read from the page, in the order it
    // is seen: the value's characters the other way round.
    if (right_to_left(s.surface)) add(owned(g_utf8_strreverse(s.surface.data(), size)), s.placeholder);
    // A value read with its ligatures as single characters (U+FB01 for
    // "fi"): the page's words spell them out.
    if (g_utf8_validate(s.surface.data(), size, nullptr)) add(ligatures_spelt_out(s.surface), s.placeholder);
  }
  // A value read over a line break: the page's words read one space
  // between lines, and none after a hyphen that ends a line.
  const std::size_t forms = out.size();
  for (std::size_t i = 0; i < forms; ++i) {
    const std::string placeholder = out[i].placeholder;
    const std::string spaced = single_spaced(out[i].surface);
    add(spaced, placeholder);
    add(hyphen_joined(spaced), placeholder);
  }
  std::stable_sort(out.begin(), out.end(), [](const SurfaceReplacement& a, const SurfaceReplacement& b) {
    return a.surface.size() > b.surface.size();
  });
  return out;
}

// What the export keeps of each page between its rewrites: its size and
// turn (without its words), its values' places and how it is written. A
// page's words and their boxes are read again, one page at a time, only
// where its text is drawn anew.
struct Plan {
  std::vector<PageWords> pages;
  std::vector<std::vector<ValuePlace>> values;
  std::vector<PageMode> modes;
  std::vector<bool> layout_lost;  // edited pages whose placeholders did not keep the layout
};

struct Written {
  std::string bytes;
  std::vector<std::string> left_out;
};

// Adds `form` to the page's resources under a fresh name, which it answers.
std::string add_form(QPDFObjectHandle resources, QPDFObjectHandle form) {
  QPDFObjectHandle xobjects = resources.getKey("/XObject");
  xobjects = xobjects.isDictionary() ? xobjects.shallowCopy() : QPDFObjectHandle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  int suffix = 1;
  const std::string name = resources.getUniqueResourceName("/VxText", suffix);
  xobjects.replaceKey(name, form);
  return name;
}

std::optional<Written> write_plan(const ExportSource& source, const std::vector<SurfaceReplacement>& surfaces,
                                  const ValueMatcher& matcher, const OriginalValues& values, Plan& plan, bool& again) {
  const std::string_view original = source.original_bytes;
  again = false;
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("source", original.data(), original.size());
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
  if (pages.size() != plan.pages.size()) return std::nullopt;

  std::vector<std::size_t> drawn;  // the pages whose text is drawn anew, in overlay order
  std::vector<OverlayPage> overlays;
  std::vector<std::string> stripped(pages.size());
  FontCache fonts(original.size());
  std::vector<bool> kept_drawings(pages.size(), false);
  std::vector<std::size_t> left_out_words(pages.size(), 0);
  std::optional<PdfPageReader> source_words;  // opened for the first page drawn anew
  std::vector<std::string> left_out;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (plan.modes[i] == PageMode::Kept) continue;
    if (plan.modes[i] == PageMode::Edited) {
      try {
        bool layout_kept = true;
        if (edit_page_values(pdf, pages[i], plan.pages[i], plan.values[i], fonts, layout_kept)) {
          if (!layout_kept) {
            left_out.push_back(page_part(i, "layout not kept: a placeholder condensed to fit its value's room"));
            plan.layout_lost[i] = true;
          }
          continue;
        }
        plan.modes[i] = PageMode::TextRedrawn;
      } catch (const std::exception&) {
        // The page may be half edited: it is written again from the source.
        plan.modes[i] = PageMode::TextRedrawn;
        again = true;
        return std::nullopt;
      }
    }
    // Only the text operators go; where they cannot be taken out alone (text
    // used as a clipping path, content that does not read) the page is set
    // anew from its words.
    bool invisible = false;
    try {
      if (plan.modes[i] == PageMode::Bare) throw std::runtime_error("set anew");
      StrippedText text = strip_page_text(pdf, pages[i]);
      if (!text.clipped_by_text) {
        stripped[i] = std::move(text.content);
        kept_drawings[i] = true;
        invisible = text.invisible_runs > 0 && text.visible_runs == 0;
      }
    } catch (const std::exception&) {
      // The page's content is replaced whole below.
    }
    if (!source_words) source_words.emplace(original);
    bool changed = false;
    std::vector<PlacedWord> words = replace_in_words(source_words->page(i, false).words, surfaces, matcher, changed);
    std::size_t emptied = 0;
    if (plan.modes[i] == PageMode::SetAnew || plan.modes[i] == PageMode::Bare) {
      words = without_leaking_words(std::move(words), values, matcher, emptied);
    }
    if (plan.modes[i] == PageMode::TextLeftOut) words.clear();
    drawn.push_back(i);
    overlays.push_back({plan.pages[i].display_width(), plan.pages[i].display_height(), std::move(words), invisible});
    left_out_words[i] = emptied;
  }

  const std::string overlay_bytes = draw_overlay_pages(overlays);
  QPDF overlay;
  overlay.setSuppressWarnings(true);
  std::vector<QPDFPageObjectHelper> overlay_pages;
  if (!overlays.empty()) {
    overlay.processMemoryFile("overlay", overlay_bytes.data(), overlay_bytes.size());
    overlay_pages = QPDFPageDocumentHelper(overlay).getAllPages();
  }
  for (std::size_t k = 0; k < drawn.size() && k < overlay_pages.size(); ++k) {
    const std::size_t i = drawn[k];
    QPDFObjectHandle form = pdf.copyForeignObject(overlay_pages[k].getFormXObjectForPage(false));
    QPDFObjectHandle page = pages[i].getObjectHandle();
    QPDFObjectHandle resources;
    std::string content;
    if (kept_drawings[i]) {
      resources = pages[i].getAttribute("/Resources", true);
      if (!resources.isDictionary()) {
        resources = QPDFObjectHandle::newDictionary();
        page.replaceKey("/Resources", resources);
      }
      content = "q\n" + stripped[i] + "\nQ\n";
      if (plan.modes[i] == PageMode::TextLeftOut) {
        left_out.push_back(page_part(i, "text left out"));
      } else if (left_out_words[i] > 0) {
        left_out.push_back(page_part(i, "text drawn anew in a substitute font, words holding a value left out"));
      } else {
        left_out.push_back(page_part(i, "text drawn anew in a substitute font"));
      }
    } else {
      resources = QPDFObjectHandle::newDictionary();
      page.replaceKey("/Resources", resources);
      page.removeKey("/Annots");
      left_out.push_back(page_part(i, "set anew: pictures, drawings and annotations left out"));
    }
    const std::string name = add_form(resources, form);
    content += "q " + overlay_matrix(plan.pages[i]) + " cm " + name + " Do Q\n";
    page.replaceKey("/Contents", pdf.newStream(content));
  }

  for (std::string& part : rewrite_object_strings(pdf, source)) left_out.push_back(part + " (left out)");

  Written written;
  written.left_out = std::move(left_out);
  // About the source's size: a string that doubles as it grows would hold
  // its old and new buffer at once.
  written.bytes.reserve(original.size() + original.size() / 8 + 65536);
  Pl_String sink("export", nullptr, written.bytes);
  QPDFWriter writer(pdf);
  writer.setOutputPipeline(&sink);
  writer.setPreserveEncryption(false);
  writer.setObjectStreamMode(qpdf_o_preserve);
  // Streams the rewrite did not touch (pictures above all) are copied as
  // they stand rather than decoded and compressed again.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.write();
  return written;
}

}  // namespace

std::optional<ExportedFile> pdf_with_kept_pages(const ExportSource& source) {
  if (source.original_bytes.empty() || source.original_bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return std::nullopt;
  }
  // poppler decodes what it reads without a limit: a stream that inflates
  // past what the file's size allows is refused before it gets there.
  refuse_decode_bombs(source.original_bytes);
  Plan plan;
  const std::vector<SurfaceReplacement> surfaces = with_case_forms(surfaces_of(source.replacements));
  const ValueMatcher matcher(surfaces);  // folded once for every page
  {
    // Each page's words and character boxes are read in turn and go once
    // its values' places are taken (values the text glues to a neighbour
    // among them: they are edited out where the page draws them apart).
    const PdfPageReader reader(source.original_bytes);
    if (reader.count() == 0) return std::nullopt;
    plan.pages.reserve(reader.count());
    for (std::size_t i = 0; i < reader.count(); ++i) {
      PageWords page = reader.page(i, true);
      plan.values.push_back(value_places(page.words, surfaces, matcher));
      plan.modes.push_back(plan.values.back().empty() ? PageMode::Kept : PageMode::Edited);
      std::vector<PageWord>().swap(page.words);
      plan.pages.push_back(std::move(page));
    }
  }
  std::vector<std::string> originals;
  for (const Replacement& r : source.replacements) originals.push_back(r.original);
  const OriginalValues values(originals);

  std::optional<Written> written;
  PdfPagesRead pages_read;  // the last file written, as its pages read
  try {
    for (int round = 0; round <= kMaxRewrites; ++round) {
      bool again = false;
      written.reset();  // the last round's file goes before the next is written
      plan.layout_lost.assign(plan.modes.size(), false);
      written = write_plan(source, surfaces, matcher, values, plan, again);
      if (!written && again) {
        --round;
        continue;
      }
      if (!written) return std::nullopt;
      bool more = false;
      std::size_t count = 0;
      const std::vector<std::size_t> leaking = pdf_pages_with_values(written->bytes, values, &count, &pages_read);
      // A page tree qpdf and poppler repair differently: the pages are not
      // the source's.
      if (count != plan.pages.size()) return std::nullopt;
      for (std::size_t i : leaking) {
        if (i >= plan.modes.size()) continue;
        if (plan.modes[i] == PageMode::Bare) continue;
        // Each step down the modes' order; a kept page with a value in a
        // form the search by surface does not place (in compatibility
        // characters, say) loses the words that read it.
        plan.modes[i] = plan.modes[i] == PageMode::Kept ? PageMode::SetAnew
                                                         : static_cast<PageMode>(static_cast<int>(plan.modes[i]) + 1);
        more = true;
      }
      if (!more) break;
    }
  } catch (const ExportFailure&) {
    throw;
  } catch (const std::exception&) {
    return std::nullopt;  // qpdf could not rewrite the file: its text is set anew
  }

  ExportedFile file;
  file.bytes = std::move(written->bytes);
  file.content_type = "application/pdf";
  // An edited page keeps its layout (its placeholders fit their values'
  // room); a page whose text was drawn anew does not, as the caller tells
  // the user.
  for (std::size_t i = 0; i < plan.modes.size(); ++i) {
    const PageMode mode = plan.modes[i];
    file.layout_adjusted = file.layout_adjusted || (mode != PageMode::Kept && mode != PageMode::Edited) ||
                           (mode == PageMode::Edited && plan.layout_lost[i]);
  }
  file.unresolved_surfaces = std::move(written->left_out);
  if (!file.unresolved_surfaces.empty()) file.warning_codes.push_back(kWarnEmbeddedContent);
  // The check of the file reads its pages' text as read here, once it
  // knows the file is still the one read.
  if (!pages_read.texts.empty()) file.pages_read = std::move(pages_read);
  return file;
}

}  // namespace veskor::backend::exporting
