/*
 * Checks chunked framing as a state machine, fed one byte or a run of bytes at a time. `state_`
 * names the next expected element, and `size_` accumulates the hex size. `left_` counts the chunk
 * data still to pass. Every refusal goes through `fail()`, which parks the scanner in `Broken`,
 * and `Complete` also refuses further bytes. Chunk data is counted, never inspected, and the bulk
 * overload skips it in one step.
 */
#include "request_head/chunked_body.hpp"

#include <algorithm>

namespace veskor {
namespace {

// -1 marks a byte that is no hex digit. Both letter cases count, so "1A" and "1a" are both 26.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A byte an extension may hold: anything but a control character (HTAB
// aside) and DEL.
bool is_extension_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return c == '\t' || (b >= 0x20 && b != 0x7f);
}

// A size beyond this is no body any cap would let through; refusing it
// keeps the count from wrapping.
constexpr std::uint64_t kLargestSize = UINT64_MAX >> 4;

}  // namespace

bool ChunkedBodyScanner::see(char c) {
  switch (state_) {
    case State::SizeStart:
      if (hex_value(c) < 0) return fail();
      size_ = static_cast<std::uint64_t>(hex_value(c));
      state_ = State::Size;
      return true;
    case State::Size:
      if (const int digit = hex_value(c); digit >= 0) {
        // The check comes before the multiply: `size_` at most 2^60-1 gives at most 2^64-1 after
        // `*16+15`. Sixteen "f" digits pass, and a seventeenth fails. Leading zeros keep `size_`
        // at 0, so any number of them passes.
        if (size_ > kLargestSize) return fail();
        size_ = size_ * 16 + static_cast<std::uint64_t>(digit);
        return true;
      }
      if (c == ';') state_ = State::Extension;
      else if (is_blank(c)) state_ = State::SizeBlank;
      else if (c == '\r') state_ = State::SizeLineFeed;
      else return fail();
      return true;
    case State::SizeBlank:
      if (c == ';') state_ = State::Extension;
      else if (!is_blank(c)) return fail();
      return true;
    case State::Extension:
      if (c == '\r') state_ = State::SizeLineFeed;
      else if (!is_extension_byte(c)) return fail();
      return true;
    case State::SizeLineFeed:
      if (c != '\n') return fail();
      left_ = size_;
      // A zero size is the last chunk and goes straight to the final CR LF, so no trailer line is
      // taken.
      state_ = size_ == 0 ? State::FinalReturn : State::Data;
      return true;
    case State::Data:
      // `Data` is entered only with `left_` of at least 1, so the decrement cannot wrap.
      if (--left_ == 0) state_ = State::DataReturn;
      return true;
    case State::DataReturn:
      if (c != '\r') return fail();
      state_ = State::DataLineFeed;
      return true;
    case State::DataLineFeed:
      if (c != '\n') return fail();
      state_ = State::SizeStart;
      return true;
    case State::FinalReturn:
      if (c != '\r') return fail();
      state_ = State::FinalLineFeed;
      return true;
    case State::FinalLineFeed:
      if (c != '\n') return fail();
      state_ = State::Complete;
      return true;
    case State::Complete:
    case State::Broken:
      return fail();
  }
  // Reached only by a `state_` value outside the enumerators.
  return fail();
}

bool ChunkedBodyScanner::see(const char* bytes, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    if (state_ == State::Data) {
      // `step` never exceeds `size - at`, so the cast back to `size_t` cannot truncate. For
      // example, with `left_` 10 and 4 bytes given, `left_` drops to 6 and the state stays `Data`.
      const std::uint64_t step = std::min<std::uint64_t>(left_, size - at);
      left_ -= step;
      at += static_cast<std::size_t>(step);
      if (left_ == 0) state_ = State::DataReturn;
    } else if (!see(bytes[at++])) {
      return false;
    }
  }
  return true;
}

}  // namespace veskor
