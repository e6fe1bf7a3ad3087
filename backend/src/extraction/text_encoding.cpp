#include "extraction/text_encoding.hpp"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

bool starts_with(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::string detect_charset(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
      uchardet_new(), uchardet_delete);
  if (!detector) return {};
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return {};
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  return name ? std::string(name) : std::string();
}

// Text may hold the odd NUL or vertical tab (a CSV cell, a form feed between
// pages); bytes where more than one in ten is a control are binary.
bool looks_like_text(std::string_view utf8) {
  std::size_t controls = 0;
  for (unsigned char c : utf8) {
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t' && c != '\f' && c != '\v') ++controls;
  }
  return controls * 10 <= utf8.size();
}

// UTF-16 without a byte order mark: ASCII characters (spaces, digits, line
// breaks) leave a zero byte in every other place, always the same one. Empty
// when the zero bytes do not show that pattern.
std::string utf16_without_mark(std::string_view bytes) {
  if (bytes.size() < 4 || bytes.size() % 2 != 0) return {};
  std::size_t zero_even = 0;
  std::size_t zero_odd = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') ++(i % 2 == 0 ? zero_even : zero_odd);
  }
  const std::size_t units = bytes.size() / 2;
  const std::size_t dominant = std::max(zero_even, zero_odd);
  const std::size_t other = std::min(zero_even, zero_odd);
  // At least one unit in five is ASCII, and few zeros sit elsewhere (a
  // character such as U+AC00 has a zero low byte).
  if (dominant * 5 < units || other * 4 > dominant) return {};
  return zero_odd > zero_even ? "UTF-16LE" : "UTF-16BE";
}

}  // namespace

std::optional<std::string> convert_to_utf8(std::string_view bytes, const std::string& charset) {
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  out.resize(bytes.size() * 4 + 16);
  char* in_ptr = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out_ptr = out.data();
  std::size_t out_left = out.size();
  bool failed = false;
  while (in_left > 0) {
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) {
        const std::size_t used = out.size() - out_left;
        out.resize(out.size() * 2);
        out_ptr = out.data() + used;
        out_left = out.size() - used;
        continue;
      }
      failed = true;  // EILSEQ or a truncated sequence at the end (EINVAL)
      break;
    }
  }
  iconv_close(cd);
  if (failed) return std::nullopt;
  out.resize(out.size() - out_left);
  return out;
}

std::optional<std::string> convert_double_byte_to_utf8(std::string_view bytes, const std::string& charset) {
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  constexpr unsigned char kLowestTrailByte = 0x40;  // of every double-byte page
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out;
  std::string buffer(64, '\0');
  std::size_t at = 0;
  while (at < bytes.size()) {
    char* in_ptr = const_cast<char*>(bytes.data()) + at;
    std::size_t in_left = bytes.size() - at;
    char* out_ptr = buffer.data();
    std::size_t out_left = buffer.size();
    const std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
    out.append(buffer.data(), buffer.size() - out_left);
    at = bytes.size() - in_left;
    if (error == 0 || error == E2BIG) continue;
    // EILSEQ, or EINVAL for a lead byte at the end: the character costs only itself.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out += kReplacement;
    const bool pair = static_cast<unsigned char>(bytes[at]) >= 0x80 && at + 1 < bytes.size() &&
                      static_cast<unsigned char>(bytes[at + 1]) >= kLowestTrailByte;
    at += pair ? 2 : 1;
  }
  iconv_close(cd);
  return out;
}

std::optional<std::string> decode_text_to_utf8(std::string_view bytes) {
  std::optional<std::string> text;
  if (starts_with(bytes, "\xEF\xBB\xBF")) {
    const std::string_view rest = bytes.substr(3);
    if (util::is_valid_utf8(rest)) text = std::string(rest);
  } else if (starts_with(bytes, std::string_view("\xFF\xFE\x00\x00", 4))) {
    text = convert_to_utf8(bytes.substr(4), "UTF-32LE");
  } else if (starts_with(bytes, "\xFF\xFE")) {
    text = convert_to_utf8(bytes.substr(2), "UTF-16LE");
  } else if (starts_with(bytes, "\xFE\xFF")) {
    text = convert_to_utf8(bytes.substr(2), "UTF-16BE");
  } else if (const std::string utf16 = utf16_without_mark(bytes); !utf16.empty() &&
             (text = convert_to_utf8(bytes, utf16))) {
    // read as UTF-16
  } else if (util::is_valid_utf8(bytes)) {
    text = std::string(bytes);
  } else {
    std::string charset = detect_charset(bytes);
    if (charset.empty() || charset == "ASCII" || charset == "UTF-8") charset = "WINDOWS-1252";
    text = convert_to_utf8(bytes, charset);
    // A guess that does not fit the bytes falls back to the common Western set.
    if (!text && charset != "WINDOWS-1252") text = convert_to_utf8(bytes, "WINDOWS-1252");
  }
  if (!text || !looks_like_text(*text)) return std::nullopt;
  return text;
}

std::string normalize_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace veskor::backend::extraction
