/*
 * Turns an embedded CMap's text into code space ranges and CID ranges, then cuts shown bytes into
 * codes and finds each code's CID. parse reads the tokens from cmap_tokens and tracks the open
 * section through its begin and end words. It gathers operands in `pending` until an entry is
 * complete, collects the entries, and stores them in reverse, so under CodeRanges' rule that later
 * sets win, the first entry written holds. next picks the code length either from identity or from
 * the code spaces; parse must have filled those first.
 */
#include "export/pdf/cmap_codes.hpp"

#include "export/pdf/cmap_tokens.hpp"

namespace veskor::backend::exporting {

std::optional<CMapCodes> CMapCodes::parse(std::string_view cmap) {
  const std::vector<CMapToken> tokens = cmap_tokens(cmap);
  CMapCodes out;
  // A default-built CMapCodes is the identity CMap, so a parsed one must turn that off.
  out.identity_ = false;
  std::string section;
  std::vector<const CMapToken*> pending;
  struct Entry {
    std::uint32_t low, high, first_cid;
    std::size_t length;
  };
  std::vector<Entry> entries;
  for (const CMapToken& t : tokens) {
    if (t.kind == CMapToken::Word) {
      // "begincidrange" opens section "cidrange" and "endcidrange" closes it. Any word, "[" and
      // "]" among them, drops half-read operands, so an entry broken by a word is lost.
      if (t.text.rfind("begin", 0) == 0) section = t.text.substr(5);
      else if (t.text.rfind("end", 0) == 0) section.clear();
      pending.clear();
      continue;
    }
    // Operands outside a begin/end section, such as dictionary values, are ignored.
    if (section.empty()) continue;
    pending.push_back(&t);
    if (section == "codespacerange" && pending.size() == 2) {
      // The low bound's byte count is the code length, e.g. <8140> <9FFC> gives length 2. Only 1
      // to 4 bytes fit the 32-bit value.
      if (pending[0]->kind == CMapToken::Hex && !pending[0]->text.empty() && pending[0]->text.size() <= 4) {
        out.spaces_.push_back({static_cast<int>(pending[0]->text.size()), pending[0]->value, pending[1]->value});
      }
      pending.clear();
    } else if (section == "cidrange" && pending.size() == 3) {
      if (pending[0]->kind == CMapToken::Hex && pending[2]->kind == CMapToken::Number) {
        // The code length comes from the low bound. For example, <0020> <007E> 1 maps the two-byte
        // codes 0x20..0x7E to CIDs 1..95.
        entries.push_back({pending[0]->value, pending[1]->value, pending[2]->value, pending[0]->text.size()});
      }
      pending.clear();
    } else if (section == "cidchar" && pending.size() == 2) {
      if (pending[0]->kind == CMapToken::Hex && pending[1]->kind == CMapToken::Number) {
        entries.push_back({pending[0]->value, pending[0]->value, pending[1]->value, pending[0]->text.size()});
      }
      pending.clear();
    } else if (pending.size() > 3) {
      pending.clear();
    }
  }
  if (out.spaces_.empty()) return std::nullopt;
  // Set from the last to the first, so the first written wins.
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    // Entries with an empty hex bound or one longer than four bytes are skipped, since there are
    // four length slots.
    if (e->length >= 1 && e->length <= 4) out.ranges_[e->length - 1].set(e->low, e->high, CidStart{e->low, e->first_cid});
  }
  return out;
}

CMapCodes::Code CMapCodes::next(std::string_view bytes) const {
  Code out;
  if (identity_) {
    out.length = bytes.size() >= 2 ? 2 : 1;
    // Codes are read big-endian: bytes 01 23 give code 0x0123, and the CID is the code itself. A
    // lone trailing byte makes a one-byte code.
    for (int k = 0; k < out.length; ++k) out.code = (out.code << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(k)]);
    out.cid = out.code;
    return out;
  }
  // The shortest code space range the leading bytes fall in; else one byte.
  std::uint32_t value = 0;
  bool matched = false;
  // The candidate value grows one byte per length. With spaces <00>-<80> (one byte) and
  // <8140>-<9FFC> (two bytes), the bytes 81 40 fail at length 1 and match at length 2 as 0x8140.
  for (int length = 1; length <= 4 && !matched && static_cast<std::size_t>(length) <= bytes.size(); ++length) {
    value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(length - 1)]);
    for (const CodeSpace& space : spaces_) {
      if (space.length == length && value >= space.low && value <= space.high) {
        out.length = length;
        out.code = value;
        matched = true;
        break;
      }
    }
  }
  if (!matched) {
    // One byte is always taken, so a caller stepping by `length` still moves on. Empty input
    // yields code 0.
    out.length = 1;
    out.code = static_cast<unsigned char>(bytes.empty() ? 0 : bytes[0]);
  }
  if (out.length >= 1 && out.length <= 4) {
    // The CID is the range's first CID plus the offset into the range: with start code 0x20 and
    // CID 1, code 0x25 gives CID 6. Codes that no range covers keep CID 0.
    if (const CidStart* start = ranges_[out.length - 1].find(out.code)) out.cid = start->first_cid + (out.code - start->low);
  }
  return out;
}

}  // namespace veskor::backend::exporting
