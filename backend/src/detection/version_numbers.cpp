// Telling version numbers from IPv4 addresses by the sentence around them.
// A version written right after its cue word ("Version 1.2.3.4") never
// matches the address expression; this catches the ones further on.
#include "detection/version_numbers.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace veskor::backend::detection {

namespace {

// How far back a sentence is read, in bytes.
constexpr std::size_t kLookBack = 200;

constexpr std::array<std::string_view, 16> kVersionWords = {
    "version", "versionen", "release", "build", "firmware", "update", "updates", "upgrade",
    "patch", "software", "treiber", "driver", "kernel", "paket", "package", "softwarestand"};

constexpr std::array<std::string_view, 20> kNetworkWords = {
    "ip",     "ipv4",     "adresse", "adressen", "address", "addresses", "addr",   "server",  "host",   "gateway",
    "dns",    "subnetz",  "subnet",  "router",   "netz",    "netzwerk",  "network", "proxy", "ping",   "client"};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Where the sentence holding `at` begins: after the last ". ", "! ", "? ",
// ";"-free paragraph break or the look-back limit. A period inside a number
// ("1.2.3.4") does not end a sentence.
std::size_t sentence_start(std::string_view text, std::size_t at) {
  const std::size_t floor = at > kLookBack ? at - kLookBack : 0;
  for (std::size_t i = at; i > floor; --i) {
    const char c = text[i - 1];
    const bool space_after = i < text.size() && (text[i] == ' ' || text[i] == '\n' || text[i] == '\t');
    if ((c == '.' || c == '!' || c == '?') && space_after) return i;
    if (c == '\n' && i >= 2 && text[i - 2] == '\n') return i;
  }
  return floor;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& words, const std::string& word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Whether every part of the dotted quad stays below 100: parts such as 192
// or 168 are what addresses have, versions rarely.
bool small_parts(std::string_view surface) {
  std::size_t digits = 0;
  for (const char c : surface) {
    digits = c == '.' ? 0 : digits + 1;
    if (digits > 2) return false;
  }
  return true;
}

}  // namespace

bool reads_as_version_number(std::string_view text, ByteSpan span) {
  const std::size_t begin = sentence_start(text, span.begin);
  bool version = false;
  std::string word;
  for (std::size_t i = begin; i <= span.begin; ++i) {
    if (i < span.begin && is_ascii_letter(text[i])) {
      word += static_cast<char>(text[i] | 0x20);
      continue;
    }
    // A word ends here unless it runs on into other letters (umlauts).
    const bool whole = i == span.begin || static_cast<unsigned char>(text[i]) < 0x80;
    if (!word.empty() && whole) {
      if (listed(kNetworkWords, word)) return false;
      version = version || listed(kVersionWords, word);
    }
    word.clear();
  }
  return version;
}

void drop_version_numbers(std::string_view text, std::vector<Candidate>& found) {
  std::erase_if(found, [&](const Candidate& candidate) {
    if (candidate.pii_type != "IP_ADDRESS") return false;
    const std::string_view surface = text.substr(candidate.span.begin, candidate.span.end - candidate.span.begin);
    if (std::count(surface.begin(), surface.end(), '.') != 3 || surface.find(':') != std::string_view::npos) return false;
    if (!small_parts(surface)) return false;
    return reads_as_version_number(text, candidate.span);
  });
}

}  // namespace veskor::backend::detection
