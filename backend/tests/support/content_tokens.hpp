#pragma once

// What the page editor may write into a page's content, for its tests and
// its fuzz target: tokens of the source's own content, and the few it makes
// itself. A token the source did not have and the editor does not make
// (bytes from elsewhere in the process, an operator glued to the next) is a
// fault.
//
// A token of the written content is accounted for when it is
//  - a token of the source page's content (its streams, forms and
//    appearances), as written there, or
//  - an operator the editor writes: Tj TJ Tf Tz Tc Tw Tm T*, or [ ], or
//  - a plain decimal number (-?digits, optionally .digits), or
//  - a name /VxPlaceholder<digits> (a standard font it adds for placeholders), or
//  - a hex string whose bytes are a subsequence of the bytes of the source's
//    strings in order (the glyphs it keeps), or, as the operand of a Tj right
//    after a Tm, exactly one of the placeholders' texts.
// Spaces and comments are not tokens here; a bad token counts only as one of
// the source's own.
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace veskor::backend::testing {

using ContentToken = QPDFTokenizer::Token;

// The tokens of one content stream's data, spaces and comments left out.
inline std::vector<ContentToken> content_tokens(const std::string& data) {
  std::vector<ContentToken> out;
  QPDFTokenizer tokenizer;
  tokenizer.allowEOF();
  auto input = std::make_shared<BufferInputSource>("content", data);
  for (;;) {
    ContentToken t = tokenizer.readToken(input, "content", true);
    if (t.getType() == QPDFTokenizer::tt_eof) break;
    if (t.getType() == QPDFTokenizer::tt_space || t.getType() == QPDFTokenizer::tt_comment) continue;
    out.push_back(t);
    // An inline image's data is not content syntax: skip it as a reader would.
    if (t.getType() == QPDFTokenizer::tt_word && t.getValue() == "ID") {
      tokenizer.expectInlineImage(input);
      out.push_back(tokenizer.readToken(input, "content", true));
    }
  }
  return out;
}

// The content streams a page draws: its own, the forms its resources name
// (and theirs, a few levels down) and its annotations' appearances, decoded.
inline std::vector<std::string> page_content_streams(QPDFPageObjectHelper& page) {
  std::vector<std::string> out;
  std::string own;
  Pl_String sink("page", nullptr, own);
  try {
    page.pipeContents(&sink);
  } catch (const std::exception&) {
  }
  out.push_back(own);
  std::set<QPDFObjGen> seen;
  std::vector<std::pair<QPDFObjectHandle, int>> todo;
  auto forms_of = [&](QPDFObjectHandle resources, int depth) {
    if (!resources.isDictionary() || depth > 8) return;
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const std::string& key : xobjects.getKeys()) {
      QPDFObjectHandle x = xobjects.getKey(key);
      if (x.isFormXObject()) todo.emplace_back(x, depth);
    }
  };
  forms_of(page.getAttribute("/Resources", false), 1);
  for (QPDFAnnotationObjectHelper& annotation : page.getAnnotations()) {
    QPDFObjectHandle ap = annotation.getObjectHandle().getKey("/AP");
    if (!ap.isDictionary()) continue;
    for (const std::string& kind : ap.getKeys()) {
      QPDFObjectHandle entry = ap.getKey(kind);
      if (entry.isStream()) todo.emplace_back(entry, 1);
      else if (entry.isDictionary())
        for (const std::string& state : entry.getKeys())
          if (entry.getKey(state).isStream()) todo.emplace_back(entry.getKey(state), 1);
    }
  }
  while (!todo.empty()) {
    auto [stream, depth] = todo.back();
    todo.pop_back();
    if (stream.getObjGen().isIndirect() && !seen.insert(stream.getObjGen()).second) continue;
    try {
      const std::shared_ptr<Buffer> data = stream.getStreamData(qpdf_dl_generalized);
      out.push_back(data->getSize() ? std::string(reinterpret_cast<const char*>(data->getBuffer()), data->getSize()) : "");
    } catch (const std::exception&) {
    }
    forms_of(stream.getDict().getKey("/Resources"), depth + 1);
  }
  return out;
}

// The tokens of the PDF's first page's content streams.
inline std::vector<std::vector<ContentToken>> first_page_tokens(const std::string& pdf) {
  std::vector<std::vector<ContentToken>> out;
  QPDF q;
  q.setSuppressWarnings(true);
  q.processMemoryFile("pdf", pdf.data(), pdf.size());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
  if (pages.empty()) return out;
  for (const std::string& data : page_content_streams(pages.front())) out.push_back(content_tokens(data));
  return out;
}

inline bool plain_decimal(const std::string& raw) {
  std::size_t i = raw.size() > 0 && raw[0] == '-' ? 1 : 0;
  const std::size_t digits_start = i;
  while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') ++i;
  if (i == digits_start) return false;
  if (i == raw.size()) return true;
  if (raw[i] != '.') return false;
  const std::size_t fraction = ++i;
  while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') ++i;
  return i == raw.size() && i > fraction;
}

// The written tokens the source's content does not account for (their raw
// text), given the first page's content of source and written file.
inline std::vector<std::string> unaccounted_tokens(const std::string& source_pdf, const std::string& written_pdf,
                                                   const std::vector<std::string>& placeholders) {
  std::set<std::pair<int, std::string>> own;
  std::string source_bytes;
  for (const auto& stream : first_page_tokens(source_pdf)) {
    for (const ContentToken& t : stream) {
      own.emplace(static_cast<int>(t.getType()), t.getRawValue());
      if (t.getType() == QPDFTokenizer::tt_string) source_bytes += t.getValue();
    }
  }
  static const std::set<std::string> kOperators{"Tj", "TJ", "Tf", "Tz", "Tc", "Tw", "Tm", "T*"};
  auto kept_bytes = [&](const std::string& bytes) {
    std::size_t at = 0;
    for (char c : bytes) {
      at = source_bytes.find(c, at);
      if (at == std::string::npos) return false;
      ++at;
    }
    return true;
  };
  std::vector<std::string> out;
  for (const auto& stream : first_page_tokens(written_pdf)) {
    for (std::size_t i = 0; i < stream.size(); ++i) {
      const ContentToken& t = stream[i];
      const auto type = t.getType();
      if (own.count({static_cast<int>(type), t.getRawValue()})) continue;
      if (type == QPDFTokenizer::tt_bad) {
        out.push_back(t.getRawValue());
        continue;
      }
      if (type == QPDFTokenizer::tt_word && kOperators.count(t.getValue())) continue;
      if (type == QPDFTokenizer::tt_array_open || type == QPDFTokenizer::tt_array_close) continue;
      if ((type == QPDFTokenizer::tt_integer || type == QPDFTokenizer::tt_real) && plain_decimal(t.getRawValue())) continue;
      if (type == QPDFTokenizer::tt_name && t.getValue().rfind("/VxPlaceholder", 0) == 0 &&
          t.getValue().size() > 14 && t.getValue().find_first_not_of("0123456789", 14) == std::string::npos) {
        continue;
      }
      if (type == QPDFTokenizer::tt_string && !t.getRawValue().empty() && t.getRawValue().front() == '<') {
        if (kept_bytes(t.getValue())) continue;
        const bool shown_after_tm = i > 0 && i + 1 < stream.size() && stream[i - 1].getValue() == "Tm" &&
                                    stream[i - 1].getType() == QPDFTokenizer::tt_word &&
                                    stream[i + 1].getType() == QPDFTokenizer::tt_word && stream[i + 1].getValue() == "Tj";
        bool placeholder = false;
        for (const std::string& p : placeholders) placeholder = placeholder || t.getValue() == p;
        if (shown_after_tm && placeholder) continue;
      }
      out.push_back(t.getRawValue());
    }
  }
  return out;
}

}  // namespace veskor::backend::testing
