/*
 * Measures PDF font dictionaries for glyph placement and caches the results. FontMetrics::of
 * branches on /Subtype into composite, Type 3 and simple fonts, reads widths into a code-range map
 * and charges each array item to a shared FontWork budget. glyphs then cuts shown bytes into
 * codes, through the CMap for composite fonts, and looks up each advance; encode maps plain ASCII
 * back into a simple font's codes. FontCache measures each font object once and also stores the
 * null result of a font that cannot be placed.
 */
#include "export/pdf/font_metrics.hpp"

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "export/pdf/standard_font_metrics.hpp"

namespace veskor::backend::exporting {
namespace {

std::optional<double> number_of(QPDFObjectHandle value) {
  if (!value.isNumber()) return std::nullopt;
  const double n = value.getNumericValue();
  if (!std::isfinite(n)) return std::nullopt;
  return n;
}

// A whole number in the range a code, CID or flag word takes.
std::optional<std::uint32_t> code_of(QPDFObjectHandle value) {
  const auto n = number_of(value);
  // The upper bound stays below 2^32, so the cast fits; a fraction is cut toward zero.
  if (!n || *n < 0 || *n > 4.0e9) return std::nullopt;
  return static_cast<std::uint32_t>(*n);
}

std::string name_of(QPDFObjectHandle value) {
  if (!value.isName()) return "";
  std::string name = value.getName();
  return name.empty() ? name : name.substr(1);
}

// A font embedded as a subset carries a tag of six capitals and a plus.
bool subset_tagged(const std::string& name) {
  if (name.size() < 8 || name[6] != '+') return false;
  for (std::size_t i = 0; i < 6; ++i) {
    if (!std::isupper(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

bool embedded(QPDFObjectHandle descriptor) {
  return descriptor.isDictionary() &&
         (descriptor.hasKey("/FontFile") || descriptor.hasKey("/FontFile2") || descriptor.hasKey("/FontFile3"));
}

// /W: [c [w1 w2 ...]  c_first c_last w ...] in thousandths; false when
// reading it would pass what `work` has left.
bool read_cid_widths(QPDFObjectHandle w, CodeRanges<double>& out, FontWork& work) {
  if (!w.isArray()) return true;
  const int n = w.getArrayNItems();
  int i = 0;
  while (i < n) {
    const auto first = code_of(w.getArrayItem(i));
    // A malformed entry ends the read with what was read kept, and still counts as success; only
    // the budget makes this return false.
    if (!first) return true;
    QPDFObjectHandle next = w.getArrayItem(i + 1);
    if (next.isArray()) {
      const int m = next.getArrayNItems();
      for (int k = 0; k < m; ++k) {
        // Each array item costs one unit before its width is set, and the count out.set returns is
        // charged on top.
        if (!work.spend(1)) return false;
        // Array form: "10 [500 600]" gives code 10 a width of 0.5 and code 11 0.6; a code past
        // 2^32-1 ends the run.
        const std::uint64_t code = std::uint64_t{*first} + static_cast<std::uint64_t>(k);
        if (code > 0xFFFFFFFFu) break;
        if (auto width = number_of(next.getArrayItem(k))) {
          if (!work.spend(out.set(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(code), *width / 1000.0))) return false;
        }
      }
      i += 2;
    } else {
      const auto last = code_of(next);
      const auto width = number_of(w.getArrayItem(i + 2));
      // Range form: "20 30 250" gives codes 20 through 30 a width of 0.25; a reversed or
      // incomplete range ends the read.
      if (!last || !width || *last < *first) return true;
      if (!work.spend(1 + out.set(*first, *last, *width / 1000.0))) return false;
      i += 3;
    }
  }
  return true;
}

// /Widths from /FirstChar, scaled to ems by `scale`; false past `work`.
bool read_widths(QPDFObjectHandle widths, std::uint32_t first, double scale, CodeRanges<double>& out, FontWork& work) {
  for (int i = 0; i < widths.getArrayNItems(); ++i) {
    if (!work.spend(1)) return false;
    const std::uint64_t code = std::uint64_t{first} + static_cast<std::uint64_t>(i);
    if (code > 0xFFFFFFFFu) break;
    if (auto w = number_of(widths.getArrayItem(i))) {
      // `scale` is 1/1000 for simple fonts and the FontMatrix x scale for Type 3 fonts, so a width
      // of 50 under 0.01 is 0.5 ems.
      if (!work.spend(out.set(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(code), *w * scale))) return false;
    }
  }
  return true;
}

// The encoding's glyph names: its base (or `builtin`) with /Differences.
// Codes past 255 name no glyph of a simple font: a /Differences entry
// starting there (or counting up to there) is passed over.
GlyphNames encoding_names(QPDFObjectHandle encoding, const GlyphNames& builtin, FontWork& work) {
  if (encoding.isName()) return named_encoding(encoding.getName(), builtin);
  if (!encoding.isDictionary()) return builtin;
  GlyphNames names = named_encoding(encoding.getKey("/BaseEncoding").isName() ? encoding.getKey("/BaseEncoding").getName() : "",
                                    builtin);
  QPDFObjectHandle differences = encoding.getKey("/Differences");
  if (!differences.isArray()) return names;
  std::size_t code = 0;
  // Running out of work stops reading /Differences but keeps the names already set instead of
  // failing.
  for (int i = 0; i < differences.getArrayNItems() && work.spend(1); ++i) {
    QPDFObjectHandle item = differences.getArrayItem(i);
    if (item.isNumber()) {
      // A number sets the next code; anything past 255, or a number code_of rejects, parks it at
      // 256, where later names are dropped: [65 /A /B 300 /x] sets 65 and 66 and ignores /x.
      code = std::min<std::size_t>(code_of(item).value_or(256), 256);
    } else if (item.isName() && code < 256) {
      names[code++] = name_of(item);
    }
  }
  return names;
}

}  // namespace

std::optional<FontMetrics> FontMetrics::of(QPDFObjectHandle font, FontWork& work) {
  if (!font.isDictionary()) return std::nullopt;
  FontMetrics out;
  const std::string subtype = name_of(font.getKey("/Subtype"));
  out.base_font_ = name_of(font.getKey("/BaseFont"));
  QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");

  if (subtype == "Type0") {
    out.composite_ = true;
    QPDFObjectHandle descendants = font.getKey("/DescendantFonts");
    // Only the first descendant is read, and its descriptor replaces the Type 0 font's own.
    QPDFObjectHandle cid_font = descendants.isArray() ? descendants.getArrayItem(0) : descendants;
    if (!cid_font.isDictionary()) return std::nullopt;
    descriptor = cid_font.getKey("/FontDescriptor");
    QPDFObjectHandle encoding = font.getKey("/Encoding");
    const std::string encoding_name = name_of(encoding);
    if (encoding_name == "Identity-H" || encoding_name == "Identity-V") {
      out.vertical_ = encoding_name == "Identity-V";
    } else if (encoding.isStream()) {
      std::optional<std::string> data;
      try {
        // The embedded CMap decodes within the CMap budget, apart from the array budget.
        data = bounded_stream_data(encoding, work.cmaps());
      } catch (const DecodeLimitExceeded&) {
        return std::nullopt;
      }
      if (!data) return std::nullopt;
      auto parsed = CMapCodes::parse(*data);
      if (!parsed) return std::nullopt;
      out.cmap_ = *parsed;
      const auto mode = number_of(encoding.getDict().getKey("/WMode"));
      out.vertical_ = mode && *mode == 1;
    } else {
      return std::nullopt;  // a predefined CMap whose CIDs this reader does not know
    }
    if (!read_cid_widths(cid_font.getKey("/W"), out.widths_, work)) return std::nullopt;
    // A missing /DW means 1000, that is 1.0 em.
    out.default_width_ = number_of(cid_font.getKey("/DW")).value_or(1000.0) / 1000.0;
    QPDFObjectHandle dw2 = cid_font.getKey("/DW2");
    // The second /DW2 entry is negated: [880 -1000] gives an advance of 1.0 em, as does a missing
    // entry.
    if (dw2.isArray() && dw2.getArrayNItems() == 2) out.vertical_advance_ = -number_of(dw2.getArrayItem(1)).value_or(-1000.0) / 1000.0;
  } else if (subtype == "Type3") {
    QPDFObjectHandle matrix = font.getKey("/FontMatrix");
    const double scale = matrix.isArray() ? number_of(matrix.getArrayItem(0)).value_or(0.001) : 0.001;
    const double vertical_scale = matrix.isArray() ? number_of(matrix.getArrayItem(3)).value_or(0.001) : 0.001;
    QPDFObjectHandle widths = font.getKey("/Widths");
    const auto first = code_of(font.getKey("/FirstChar"));
    if (!widths.isArray() || !first || *first > 65535) return std::nullopt;
    if (!read_widths(widths, *first, scale, out.widths_, work)) return std::nullopt;
    QPDFObjectHandle bbox = font.getKey("/FontBBox");
    if (bbox.isArray() && bbox.getArrayNItems() == 4) {
      const double top = number_of(bbox.getArrayItem(3)).value_or(0) * vertical_scale;
      const double bottom = number_of(bbox.getArrayItem(1)).value_or(0) * vertical_scale;
      // The box is taken only when its height is positive and under 3 ems; otherwise the defaults
      // stay.
      if (top > bottom && top - bottom < 3) {
        out.ascent_ = top;
        out.descent_ = bottom;
      }
    }
    // Type 3 fonts return here, so the descriptor's flags, ascent and descent below never apply to
    // them.
    return out;
  } else {
    QPDFObjectHandle widths = font.getKey("/Widths");
    auto first = code_of(font.getKey("/FirstChar"));
    // Here an oversized FirstChar counts as absent, leaving the standard metrics as the only width
    // source.
    if (first && *first > 65535) first.reset();
    const std::string standard = standard_font_name(out.base_font_);
    const StandardFontMetrics* metrics =
        standard.empty() || embedded(descriptor) ? nullptr : standard_font_metrics(standard);
    GlyphNames builtin;
    if (metrics) {
      for (const auto& [code, name] : metrics->builtin) builtin[static_cast<std::size_t>(code)] = name;
    }
    const bool has_encoding = font.hasKey("/Encoding");
    // Without an /Encoding or standard metrics names_ stays empty, and holds_ascii_ below is then
    // false too.
    if (has_encoding || metrics) out.names_ = encoding_names(font.getKey("/Encoding"), builtin, work);
    if (widths.isArray() && first) {
      if (!read_widths(widths, *first, 1 / 1000.0, out.widths_, work)) return std::nullopt;
      if (descriptor.isDictionary()) out.default_width_ = number_of(descriptor.getKey("/MissingWidth")).value_or(0) / 1000.0;
    } else if (metrics) {
      for (std::size_t code = 0; code < 256; ++code) {
        // Standard widths are found by each code's glyph name, so the encoding decides which width
        // a code gets.
        const auto found = metrics->widths.find(out.names_[code]);
        if (found != metrics->widths.end()) out.widths_.set(static_cast<std::uint32_t>(code), static_cast<std::uint32_t>(code), found->second / 1000.0);
      }
      out.default_width_ = 0;
      out.ascent_ = metrics->ascent;
      out.descent_ = metrics->descent;
    } else {
      return std::nullopt;  // a font without widths
    }
    const auto flags = descriptor.isDictionary() ? code_of(descriptor.getKey("/Flags")).value_or(0) : 0u;
    const bool symbolic = (flags & 4) != 0 && (flags & 32) == 0;
    // ASCII can be encoded only in a font that is not subset-tagged, has an explicit /Encoding or
    // non-symbolic standard metrics, and is not one whose descriptor sets flag 4 without flag 32
    // while no /Encoding is given.
    out.holds_ascii_ = !subset_tagged(out.base_font_) && (has_encoding || (metrics && !metrics->symbolic)) &&
                       !(symbolic && !has_encoding);
  }

  if (descriptor.isDictionary()) {
    out.flags_ = static_cast<int>(code_of(descriptor.getKey("/Flags")).value_or(0) & 0x7FFFFFFF);
    const auto ascent = number_of(descriptor.getKey("/Ascent"));
    const auto descent = number_of(descriptor.getKey("/Descent"));
    // Ascent in (0, 1500] and descent in [-1000, 0) thousandths are taken; anything else keeps the
    // earlier value, either the 0.95 and -0.35 defaults or the standard metrics' values.
    if (ascent && *ascent > 0 && *ascent <= 1500) out.ascent_ = *ascent / 1000.0;
    if (descent && *descent < 0 && *descent >= -1000) out.descent_ = *descent / 1000.0;
  }
  return out;
}

std::vector<ShownGlyph> FontMetrics::glyphs(std::string_view bytes) const {
  std::vector<ShownGlyph> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    ShownGlyph g;
    g.offset = at;
    std::uint32_t key = 0;
    if (composite_) {
      // Composite fonts take codes of whatever length the CMap reports and look widths up by CID;
      // simple fonts take one byte per code.
      const CMapCodes::Code code = cmap_.next(bytes.substr(at));
      g.length = static_cast<std::size_t>(code.length);
      g.code = code.code;
      key = code.cid;
    } else {
      g.code = static_cast<unsigned char>(bytes[at]);
      key = g.code;
    }
    // Only a single-byte code 32 gets word spacing, in composite fonts too.
    g.word_space = g.length == 1 && g.code == 32;
    const double* found = widths_.find(key);
    g.width = found ? *found : default_width_;
    out.push_back(g);
    at += g.length;
  }
  return out;
}

std::optional<FontMetrics::Encoded> FontMetrics::encode(std::string_view ascii) const {
  if (!holds_ascii_ || composite_) return std::nullopt;
  Encoded out;
  for (char c : ascii) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32 || code > 126) return std::nullopt;
    // Each character must name the same glyph as in WinAnsi and have a positive width, or the
    // whole string fails; empty input gives empty bytes and width 0.
    if (names_[code] != win_ansi_names()[code]) return std::nullopt;
    const double* found = widths_.find(code);
    if (!found || *found <= 0) return std::nullopt;
    out.bytes += c;
    out.width += *found;
  }
  return out;
}

FontWork::FontWork(std::size_t file_size)
    : cap_(kFontWorkFloor + kFontWorkPerByte * file_size), cmaps_(file_size) {}

bool FontWork::spend(std::size_t units) {
  // Spent work saturates at cap_ + 1 so the sum cannot wrap, and since it never falls, exhaustion
  // is permanent: with cap 10 and 9 spent, spend(3) leaves 11.
  spent_ = units > cap_ ? cap_ + 1 : std::min(spent_ + units, cap_ + 1);
  return !exhausted();
}

const FontMetrics* FontCache::get(QPDFObjectHandle font) {
  auto measured = [&]() -> std::unique_ptr<FontMetrics> {
    // A font first seen after the work ran out gets nullptr, and that null is cached like any
    // other failure, so it is never measured later.
    if (work_.exhausted()) return nullptr;
    auto metrics = FontMetrics::of(font, work_);
    return metrics ? std::make_unique<FontMetrics>(std::move(*metrics)) : nullptr;
  };
  const QPDFObjGen id = font.getObjGen();
  if (id.isIndirect()) {
    auto found = indirect_.find(id);
    if (found == indirect_.end()) found = indirect_.emplace(id, measured()).first;
    return found->second.get();
  }
  // Inline fonts have no object number, so the dictionary's address is the key; the handle stored
  // beside it keeps that address from being reused.
  const void* identity = font.getObjectPtr();
  auto found = direct_.find(identity);
  if (found == direct_.end()) found = direct_.emplace(identity, std::make_pair(font, measured())).first;
  return found->second.second.get();
}

}  // namespace veskor::backend::exporting
