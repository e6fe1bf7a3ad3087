#pragma once
// The framing of a chunked request body, checked byte by byte as the body
// arrives and before the HTTP library reads it: the library reads a chunk
// size with strtoul (a sign, "0x", leading blanks and any trailing text
// pass) and ends the body early at a chunk whose data is not followed by
// CR LF. Here a body passes only in the form HTTP/1.1 gives it:
//   chunk      = 1*HEXDIG [ *( SP / HTAB ) ";" extension ] CRLF data CRLF
//   last-chunk = 1*("0") [ *( SP / HTAB ) ";" extension ] CRLF
//   body       = *chunk last-chunk CRLF
// An extension is any text without control characters other than HTAB.
// Trailer fields are not taken (the library refuses them as well).
#include <cstddef>
#include <cstdint>

namespace veskor {

class ChunkedBodyScanner {
 public:
  // Takes the body's next byte; false when the bytes so far are no chunked
  // body (from then on every byte is refused), or when the body had already
  // ended.
  bool see(char c);
  // Takes the next `size` bytes at once (chunk data is skipped, not looked
  // at); false as for see().
  bool see(const char* bytes, std::size_t size);
  bool broken() const { return state_ == State::Broken; }
  // Whether the last chunk and the final CR LF have been seen.
  bool complete() const { return state_ == State::Complete; }

 private:
  enum class State {
    SizeStart,      // the first hexadecimal digit of a chunk size
    Size,           // more digits, blanks before ";", ";" or CR
    SizeBlank,      // blanks after the digits: only more blanks or ";"
    Extension,      // the extension's text up to CR
    SizeLineFeed,   // the LF of the size line
    Data,           // `left_` bytes of chunk data
    DataReturn,     // the CR after the data
    DataLineFeed,   // its LF
    FinalReturn,    // the CR of the empty line after the last chunk
    FinalLineFeed,  // its LF
    Complete,
    Broken,
  };
  bool fail() {
    state_ = State::Broken;
    return false;
  }
  State state_ = State::SizeStart;
  std::uint64_t size_ = 0;
  std::uint64_t left_ = 0;
};

}  // namespace veskor
