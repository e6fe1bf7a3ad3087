/*
 * Reads single RTF control words and symbols, and answers fixed questions about RTF vocabulary:
 * which destination groups hide their text, which \info fields hold text or a person's name, and
 * which code page a \fcharsetN or \ansicpgN names. The functions share no state, and each lookup
 * searches its fixed list by name on every call.
 */
#include "extraction/rtf_vocabulary.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>

namespace veskor::backend::extraction {

bool read_rtf_control(std::string_view in, std::size_t& pos, RtfControl& out) {
  ++pos;  // the backslash
  if (pos >= in.size()) return false;
  const char c = in[pos];
  if (!std::isalpha(static_cast<unsigned char>(c))) {
    ++pos;
    out.symbol = c;
    if (c == '\'') {
      if (pos + 2 > in.size()) return false;
      if (!std::isxdigit(static_cast<unsigned char>(in[pos])) || !std::isxdigit(static_cast<unsigned char>(in[pos + 1])))
        return false;
      out.param = std::stol(std::string(in.substr(pos, 2)), nullptr, 16);
      pos += 2;
    }
    return true;
  }
  std::size_t start = pos;
  while (pos < in.size() && std::isalpha(static_cast<unsigned char>(in[pos])) && pos - start < 32) ++pos;
  out.word = std::string(in.substr(start, pos - start));
  bool negative = false;
  if (pos < in.size() && in[pos] == '-') {
    negative = true;
    ++pos;
  }
  start = pos;
  while (pos < in.size() && std::isdigit(static_cast<unsigned char>(in[pos])) && pos - start < 10) {
    out.param = out.param * 10 + (in[pos] - '0');
    ++pos;
    out.has_param = true;
  }
  if (negative) out.param = -out.param;
  if (pos < in.size() && in[pos] == ' ') {
    ++pos;
    out.delimited = true;
  }
  if (out.word == "bin") {
    // The delimiting space was already consumed, so pos now sits on the binary data, which is
    // skipped whole; a negative N, or an N larger than the bytes left, fails instead of running
    // past the end.
    if (out.param < 0 || static_cast<std::size_t>(out.param) > in.size() - pos) return false;
    pos += static_cast<std::size_t>(out.param);
  }
  return true;
}

bool is_hidden_destination(std::string_view word) {
  static constexpr std::array<std::string_view, 22> kHiddenDestinations{
      "fonttbl", "colortbl", "stylesheet", "info", "pict", "listtable", "listoverridetable",
      "rsidtbl", "generator", "themedata", "colorschememapping", "datastore", "latentstyles",
      "xmlnstbl", "fldinst", "objdata", "filetbl", "revtbl", "pgdsctbl", "nonshppict", "bkmkstart",
      "bkmkend"};
  for (std::string_view name : kHiddenDestinations) {
    if (word == name) return true;
  }
  return false;
}

bool is_info_text_field(std::string_view word) {
  static constexpr std::array<std::string_view, 11> kFields{"title",   "subject", "author",  "operator",
                                                            "keywords", "comment", "doccomm", "company",
                                                            "manager", "category", "hlinkbase"};
  for (std::string_view name : kFields) {
    if (word == name) return true;
  }
  return false;
}

bool is_info_author_field(std::string_view word) { return word == "author" || word == "operator"; }

bool is_double_byte_codepage(std::string_view page) {
  return page == "CP932" || page == "CP936" || page == "CP949" || page == "CP950";
}

std::string codepage_of_charset(int charset) {
  static const std::map<int, int> pages{{0, 1252}, {161, 1253}, {162, 1254}, {177, 1255}, {178, 1256},
                                        {186, 1257}, {204, 1251}, {238, 1250}, {128, 932}, {134, 936},
                                        {136, 950}, {129, 949}, {222, 874}, {163, 1258}};
  const auto it = pages.find(charset);
  return it == pages.end() ? std::string() : "CP" + std::to_string(it->second);
}

std::string codepage_of_ansicpg(long number) {
  // Below 100 the number is padded to three digits: 37 gives "CP037". Example for the other
  // branches: 20273 gives "IBM273" and 1252 gives "CP1252".
  if (number < 100) {
    std::string digits = std::to_string(number);
    return "CP" + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
  }
  if (number > 20000 && number < 21000) return "IBM" + std::to_string(number - 20000);
  return "CP" + std::to_string(number);
}

}  // namespace veskor::backend::extraction
