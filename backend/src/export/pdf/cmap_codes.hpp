#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "export/pdf/code_ranges.hpp"

// How a composite font's CMap cuts a shown string into character codes and
// which CID each code selects: Identity-H/V, or a CMap embedded as a stream
// (its code space ranges, cidrange and cidchar entries).
namespace veskor::backend::exporting {

struct CodeSpace {
  int length = 2;          // bytes
  std::uint32_t low = 0, high = 0xFFFF;
};

// A cidrange (or cidchar) entry: the code it starts at and the CID of that code.
struct CidStart {
  std::uint32_t low = 0;
  std::uint32_t first_cid = 0;
};

class CMapCodes {
 public:
  static CMapCodes identity() { return CMapCodes(); }
  // Nothing when the text holds no code space range.
  static std::optional<CMapCodes> parse(std::string_view cmap);

  // The code at the start of `bytes`: its length in bytes and CID (0 when
  // the CMap maps it to none).
  struct Code {
    int length = 1;
    std::uint32_t code = 0;
    std::uint32_t cid = 0;
  };
  Code next(std::string_view bytes) const;
  bool is_identity() const { return identity_; }

 private:
  bool identity_ = true;
  std::vector<CodeSpace> spaces_;
  // By code length (1 to 4 bytes): the ranges' CIDs, looked up in
  // logarithmic time; where entries overlap the first one written holds.
  CodeRanges<CidStart> ranges_[4];
};

}  // namespace veskor::backend::exporting
