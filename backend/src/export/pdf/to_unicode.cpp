/*
 * Reads a ToUnicode CMap's tokens into two lookups and answers code-to-text queries from them.
 * bfchar entries and short bfrange entries go code by code into codes_, a vector appended to in
 * CMap order that only settle() sorts and rids of repeated codes. bfrange entries spanning 256
 * codes or more stay whole in ranges_. parse() settles before returning, which text_of()'s binary
 * search needs. Destination text is UTF-16BE in the CMap and is kept as UTF-8.
 */
#include "export/pdf/to_unicode.hpp"

#include <algorithm>

#include "export/pdf/cmap_tokens.hpp"
#include "export/text_decoding.hpp"

namespace veskor::backend::exporting {
namespace {

// Ranges longer than this are kept as ranges rather than code by code.
constexpr std::uint32_t kSpelledOutRange = 256;
// Codes one map holds at most; entries past them are left out.
constexpr std::size_t kMaxCodes = 1 << 17;

std::string utf8_of(const std::string& utf16be) { return utf16_to_utf8(utf16be, Utf16Order::BigEndian); }

// The UTF-16BE text counted on by `n` in its last unit.
std::string counted_on(std::string utf16be, std::uint32_t n) {
  // Text under one UTF-16 unit comes back unchanged; otherwise the last two bytes, read
  // big-endian, gain n, so "0041" counted on by 2 gives "0043".
  if (utf16be.size() < 2) return utf16be;
  const std::size_t last = utf16be.size() - 2;
  const std::uint32_t unit = (static_cast<unsigned char>(utf16be[last]) << 8 | static_cast<unsigned char>(utf16be[last + 1])) + n;
  utf16be[last] = static_cast<char>((unit >> 8) & 0xFF);
  utf16be[last + 1] = static_cast<char>(unit & 0xFF);
  return utf16be;
}

}  // namespace

void ToUnicodeMap::add_code(Key key, std::string text) { codes_.emplace_back(key, std::move(text)); }

void ToUnicodeMap::settle() {
  // Nothing was added since the last settle, so the vector is already sorted with one entry a
  // code.
  if (settled_ == codes_.size()) return;
  // Stable: of a code's entries the one written first stays.
  std::stable_sort(codes_.begin(), codes_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  codes_.erase(std::unique(codes_.begin(), codes_.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
               codes_.end());
  settled_ = codes_.size();
}

std::size_t ToUnicodeMap::codes() {
  // Entries written twice for a code count once: they are only told apart
  // when the count comes near the limit.
  if (codes_.size() + ranges_.size() > kMaxCodes) settle();
  return codes_.size();
}

std::optional<ToUnicodeMap> ToUnicodeMap::parse(std::string_view cmap) {
  const std::vector<CMapToken> tokens = cmap_tokens(cmap);
  ToUnicodeMap out;
  auto note_length = [&](std::size_t length) {
    const int n = static_cast<int>(length);
    if (std::find(out.lengths_.begin(), out.lengths_.end(), n) == out.lengths_.end()) out.lengths_.push_back(n);
  };
  std::string section;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const CMapToken& t = tokens[i];
    if (t.kind == CMapToken::Word) {
      // A word such as beginbfchar sets the section to bfchar, and any word starting with end
      // leaves it, so hex tokens outside bfchar and bfrange sections are passed over.
      if (t.text.rfind("begin", 0) == 0) section = t.text.substr(5);
      else if (t.text.rfind("end", 0) == 0) section.clear();
      continue;
    }
    // A code is the hex string's bytes, 1 to 4 of them; empty and longer hex strings are not
    // codes.
    if (t.kind != CMapToken::Hex || t.text.empty() || t.text.size() > 4) continue;
    // Reading stops once the limit is passed; a spelled-out range can overshoot it by up to 256
    // codes before this check runs again.
    if (out.codes() + out.ranges_.size() > kMaxCodes) break;
    const int length = static_cast<int>(t.text.size());
    if (section == "bfchar" && i + 1 < tokens.size() && tokens[i + 1].kind == CMapToken::Hex) {
      out.add_code({length, t.value}, utf8_of(tokens[i + 1].text));
      note_length(t.text.size());
      ++i;
    } else if (section == "bfrange" && i + 2 < tokens.size() && tokens[i + 1].kind == CMapToken::Hex) {
      // A range whose high is below its low maps its low code alone.
      const std::uint32_t low = t.value, high = std::max(t.value, tokens[i + 1].value);
      note_length(t.text.size());
      if (tokens[i + 2].kind == CMapToken::Hex) {
        const std::string& first = tokens[i + 2].text;
        // <0020> <007E> spans 94 codes and is spelled out, code 0x21 getting "0021"; <0000> <FFFF>
        // is kept as one range.
        if (high - low < kSpelledOutRange) {
          for (std::uint32_t c = low; c <= high; ++c) out.add_code({length, c}, utf8_of(counted_on(first, c - low)));
        } else {
          out.ranges_.emplace(std::make_pair(length, high), Range{low, high, first});
        }
        i += 2;
      } else if (tokens[i + 2].text == "[") {
        std::size_t k = i + 3;
        // The array's n-th string is the text of low + n, and strings past high are read over but
        // not stored; the loop stops on the first token that is not hex (the closing bracket),
        // which the outer loop's ++i then skips.
        for (std::uint32_t c = low; k < tokens.size() && tokens[k].kind == CMapToken::Hex; ++k, ++c) {
          if (c <= high) out.add_code({length, c}, utf8_of(tokens[k].text));
        }
        i = k;
      }
    }
  }
  out.settle();
  if (out.codes_.empty() && out.ranges_.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> ToUnicodeMap::text_of(int length, std::uint32_t code) const {
  const Key key{length, code};
  // Codes listed one by one are looked up first.
  const auto found = std::lower_bound(codes_.begin(), codes_.end(), key, [](const auto& entry, const Key& k) { return entry.first < k; });
  if (found != codes_.end() && found->first == key) return found->second;
  // Ranges are keyed by their high code, so lower_bound finds the range of this length with the
  // smallest high at or above the code, which maps it only if its low is not above it: a range
  // 0x0000 to 0x0200 with first "0041" maps 0x0003 to "0044".
  const auto range = ranges_.lower_bound({length, code});
  if (range != ranges_.end() && range->first.first == length && range->second.low <= code) {
    return utf8_of(counted_on(range->second.first, code - range->second.low));
  }
  return std::nullopt;
}

}  // namespace veskor::backend::exporting
