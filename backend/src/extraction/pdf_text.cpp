#include "extraction/pdf_text.hpp"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <glib.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "extraction/readable_text.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

void quiet(const std::string&, void*) {}

// Whether the bytes at `at` are a directional embedding or isolate mark
// (U+202A-U+202E, U+2066-U+2069), which poppler puts around right-to-left
// runs: layout, not text.
bool directional_mark_at(std::string_view text, std::size_t at) {
  if (at + 3 > text.size() || static_cast<unsigned char>(text[at]) != 0xE2) return false;
  const auto b1 = static_cast<unsigned char>(text[at + 1]);
  const auto b2 = static_cast<unsigned char>(text[at + 2]);
  return (b1 == 0x80 && b2 >= 0xAA && b2 <= 0xAE) || (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9);
}

std::string trimmed(const poppler::ustring& text) {
  const poppler::byte_array utf8 = text.to_utf8();
  std::string out;
  out.reserve(utf8.size());
  const std::string_view bytes(utf8.data(), utf8.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (directional_mark_at(bytes, i)) {
      i += 2;
      continue;
    }
    out += bytes[i];
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\f')) out.pop_back();
  return out;
}

std::set<std::string> distinct_words(std::string_view text) {
  std::set<std::string> words;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t begin = text.find_first_not_of(" \t\n\f", at);
    if (begin == std::string_view::npos) break;
    const std::size_t end = std::min(text.find_first_of(" \t\n\f", begin), text.size());
    words.emplace(text.substr(begin, end - begin));
    at = end;
  }
  return words;
}

// The direction a word's letters take: right to left where it holds a
// letter of such a script (Hebrew, Arabic and their neighbours) and none
// written left to right; 0 for a word without letters.
int word_direction(std::string_view word) {
  bool rtl = false, ltr = false;
  const char* end = word.data() + word.size();
  for (const char* p = word.data(); p < end; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) break;
    if (!g_unichar_isalpha(c)) continue;
    const GUnicodeScript script = g_unichar_get_script(c);
    if (script == G_UNICODE_SCRIPT_HEBREW || script == G_UNICODE_SCRIPT_ARABIC || script == G_UNICODE_SCRIPT_SYRIAC ||
        script == G_UNICODE_SCRIPT_THAANA || script == G_UNICODE_SCRIPT_NKO) {
      rtl = true;
    } else {
      ltr = true;
    }
  }
  return rtl && !ltr ? -1 : ltr ? 1 : 0;
}

// Text in content-stream order lays each line's words out from left to
// right as they are seen: a run of right-to-left words (with the numbers
// and signs between them) is read from its right end, as written.
std::string logical_word_order(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::vector<std::string> words;
    for (std::size_t w = at; w < end;) {
      const std::size_t stop = std::min(text.find(' ', w), end);
      words.emplace_back(text, w, stop - w);
      w = stop + 1;
    }
    std::size_t i = 0;
    while (i < words.size()) {
      if (word_direction(words[i]) >= 0) {
        ++i;
        continue;
      }
      // The run: right-to-left words and the neutral ones between them.
      std::size_t last = i;
      for (std::size_t j = i + 1; j < words.size(); ++j) {
        const int direction = word_direction(words[j]);
        if (direction > 0) break;
        if (direction < 0) last = j;
      }
      std::reverse(words.begin() + static_cast<std::ptrdiff_t>(i), words.begin() + static_cast<std::ptrdiff_t>(last) + 1);
      i = last + 1;
    }
    for (std::size_t k = 0; k < words.size(); ++k) out += (k ? " " : "") + words[k];
    if (end < text.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

// The page's text in reading order (lines joined across the page, vertical
// writing read as lines, text drawn twice over itself read once). The
// content-stream order serves instead where reading order loses words, as
// it can on pages whose text is laid out unusually.
std::string reading_or_raw_text(const poppler::page& page) {
  std::string reading = trimmed(page.text(poppler::rectf(), poppler::page::non_raw_non_physical_layout));
  std::string raw = logical_word_order(trimmed(page.text(poppler::rectf(), poppler::page::raw_order_layout)));
  const std::set<std::string> raw_words = distinct_words(raw);
  if (raw_words.empty()) return reading;
  const std::set<std::string> reading_words = distinct_words(reading);
  std::size_t kept = 0;
  for (const std::string& word : raw_words) kept += reading_words.count(word);
  return kept * 100 >= raw_words.size() * 95 ? reading : raw;
}

// Letters set apart with spaces ("A N E X O") as the word they spell: a run
// of at least four single letters, each followed by one space.
std::string join_spaced_letters(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  auto letter_at = [&](std::size_t at) -> std::size_t {  // byte length of a letter standing alone, else 0
    if (at >= text.size()) return 0;
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\n' && text[at - 1] != '\t') return 0;
    const gunichar c = g_utf8_get_char_validated(text.data() + at, static_cast<gssize>(text.size() - at));
    // Only letters of scripts with capitals ("A N E X O"): in Arabic and
    // other scripts without them a letter alone is often a word of its own.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !g_unichar_isalpha(c)) return 0;
    if (!g_unichar_isupper(c) && !g_unichar_islower(c)) return 0;
    const std::size_t length = static_cast<std::size_t>(g_utf8_skip[static_cast<unsigned char>(text[at])]);
    const std::size_t next = at + length;
    if (next < text.size() && text[next] != ' ' && text[next] != '\n' && text[next] != '\t') return 0;
    return length;
  };
  while (i < text.size()) {
    std::vector<std::pair<std::size_t, std::size_t>> run;
    std::size_t at = i;
    while (const std::size_t length = letter_at(at)) {
      run.emplace_back(at, length);
      if (at + length < text.size() && text[at + length] == ' ') at += length + 1;
      else break;
    }
    if (run.size() >= 4) {
      for (const auto& [begin, length] : run) out.append(text, begin, length);
      const std::size_t end = run.back().first + run.back().second;
      // The space that followed the last letter ends the word.
      i = end;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// Text that reads badly although the PDF has a text layer: many characters
// the fonts give no meaning (controls, U+FFFD), or lines of a character or
// two (vertical writing, letters placed one by one). The user is told
// rather than shown it as clean text.
std::optional<ExtractionWarning> poor_text(std::string_view text) {
  const std::size_t characters = util::utf8_length(text);
  if (characters == 0) return std::nullopt;
  const std::size_t unreadable = unreadable_characters(text);
  std::size_t lines = 0;
  std::size_t short_lines = 0;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    if (line.find_first_not_of(" \t\f") != std::string_view::npos) {
      ++lines;
      if (util::utf8_length(line) <= 2) ++short_lines;
    }
    at = end + 1;
  }
  const bool unreadable_share = unreadable * 50 > characters;           // over 2 %
  const bool short_share = lines >= 10 && short_lines * 2 > lines;       // most lines 1-2 characters
  if (!unreadable_share && !short_share) return std::nullopt;
  return ExtractionWarning{
      "PDF_TEXT_QUALITY_LOW",
      "The text of this PDF may be incomplete or out of order; check it before relying on the result.",
      {{"unreadable_chars", std::to_string(unreadable)}, {"short_lines", std::to_string(short_lines)},
       {"lines", std::to_string(lines)}}};
}

}  // namespace

std::string pdf_page_text(const poppler::page& page) { return join_spaced_letters(reading_or_raw_text(page)); }

std::string lines_joined_at_hyphens(std::string_view text) {
  std::string kept, dropped;
  bool joined = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line = text.substr(at, end - at);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.remove_suffix(1);
    std::size_t hyphen = 0;
    for (std::string_view h : {"-", "\u2010", "\u2011", "\u00AD"}) {
      if (line.size() > h.size() && line.substr(line.size() - h.size()) == h) hyphen = h.size();
    }
    const bool next_line = end < text.size() && end + 1 < text.size() && text[end + 1] != '\n';
    if (hyphen > 0 && next_line) {
      joined = true;
      kept.append(line);
      dropped.append(line.substr(0, line.size() - hyphen));
    } else {
      kept.append(text.substr(at, end - at));
      dropped.append(text.substr(at, end - at));
      if (end < text.size()) {
        kept += '\n';
        dropped += '\n';
      }
    }
    at = end + 1;
  }
  if (!joined) return {};
  return kept + "\n\n" + dropped;
}

namespace {

bool pdf_header(std::string_view bytes) {
  return bytes.size() <= static_cast<std::size_t>(INT_MAX) && bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
}

// The document of `pages` pages whose texts `page_text` gives (by index).
ExtractionResult document_of_pages(int pages, const std::function<std::string(int)>& page_text,
                                   const ExtractionLimits& limits) {
  if (pages <= 0) return ExtractionResult::fail(kExtractionFailed, "The PDF has no pages.");
  if (pages > limits.max_pdf_pages) {
    return ExtractionResult::fail(kDocumentTooLarge, "The PDF has more pages than can be processed.",
                                  {{"page_count", std::to_string(pages)},
                                   {"max_pages", std::to_string(limits.max_pdf_pages)}});
  }

  ExtractedDocument document;
  document.extraction_method = "pdf_text";
  document.page_count = pages;
  int pages_without_text = 0;
  for (int i = 0; i < pages; ++i) {
    const std::string text = page_text(i);
    if (text.find_first_not_of(" \t\r\n\f") == std::string::npos) {
      ++pages_without_text;
      continue;
    }
    if (!document.text.empty()) document.text += "\n\n";
    document.text += text;
  }
  if (pages_without_text == pages) {
    return ExtractionResult::fail(kScannedDocument, "The PDF has no text layer; its pages are probably scanned images.");
  }
  if (pages_without_text > 0) {
    document.warnings.push_back({"SCANNED_PAGES",
                                 std::to_string(pages_without_text) + " of " + std::to_string(pages) +
                                     " pages have no text layer and were not read.",
                                 {{"count", std::to_string(pages_without_text)}, {"total", std::to_string(pages)}}});
  }
  if (const auto poor = poor_text(document.text)) document.warnings.push_back(*poor);
  return ExtractionResult::ok(std::move(document));
}

}  // namespace

ExtractionResult extract_pdf(std::string_view bytes, const ExtractionLimits& limits) {
  static std::once_flag silenced;
  // Damaged files make the library print diagnostics; the error code says enough.
  std::call_once(silenced, [] { poppler::set_debug_error_function(quiet, nullptr); });

  if (!pdf_header(bytes)) return ExtractionResult::fail(kExtractionFailed, "The file is not a PDF document.");
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!doc) return ExtractionResult::fail(kExtractionFailed, "The PDF could not be read.");
  if (doc->is_locked()) return ExtractionResult::fail(kPasswordProtected, "The PDF is password-protected.");
  return document_of_pages(
      doc->pages(),
      [&](int i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        return page ? pdf_page_text(*page) : std::string();
      },
      limits);
}

ExtractionResult extract_pdf_pages_read(std::string_view bytes, const std::vector<std::string>& page_texts,
                                        const ExtractionLimits& limits) {
  if (!pdf_header(bytes)) return ExtractionResult::fail(kExtractionFailed, "The file is not a PDF document.");
  if (page_texts.size() > static_cast<std::size_t>(INT_MAX)) {
    return ExtractionResult::fail(kDocumentTooLarge, "The PDF has more pages than can be processed.");
  }
  return document_of_pages(static_cast<int>(page_texts.size()), [&](int i) { return page_texts[static_cast<std::size_t>(i)]; },
                           limits);
}

}  // namespace veskor::backend::extraction
