#pragma once

// A URL parser following the WHATWG URL Standard: special schemes (http,
// https, ws, wss, ftp, file) and non-special ones (velta:, ipc:, mailto:, ...),
// relative references against a base, IPv4 (including the shortened and
// numeric forms) and IPv6 hosts, percent-encoding, dot-segment removal.
//
// Domain names are handled for ASCII only: an ASCII host is lower-cased and
// checked for forbidden code points, as the standard's domain-to-ASCII step
// does for such input. A host that needs internationalised-domain-name
// processing (a non-ASCII character after percent-decoding, or a label with
// the ACE prefix "xn--") is refused with UrlError::unsupported_idna, so such a
// URL never parses into a host other than the one the standard would give.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velta {

enum class UrlError {
  invalid,           // the standard's parser fails on this input
  unsupported_idna,  // the host needs IDNA processing, which this parser does not do
};

class Url {
 public:
  // Parses `input` as an absolute URL, or relative to `base` when given.
  // On failure answers nullopt and, when `error` is given, stores the reason.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr, UrlError* error = nullptr);

  std::string href() const;      // the serialised URL
  std::string origin() const;    // "scheme://host[:port]" for http(s), ws(s), ftp; else "null"
  std::string protocol() const;  // the scheme followed by ":"
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  std::string host() const;  // hostname, and ":port" when the URL has a port
  // The serialised host ("" when the URL has none); IPv6 addresses in brackets.
  const std::string& hostname() const { return host_ ? *host_ : empty_; }
  bool has_host() const { return host_.has_value(); }
  // The port, only when given and not the scheme's default.
  std::optional<std::uint16_t> port() const { return port_; }
  std::string pathname() const;
  std::string search() const;  // "?query", or "" when the query is absent or empty
  std::string hash() const;    // "#fragment", or "" when the fragment is absent or empty
  // The query and fragment themselves; nullopt when absent ("a:b?" has an empty query).
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }
  bool has_opaque_path() const { return opaque_path_; }
  bool is_special() const;

 private:
  friend class UrlParser;
  Url() = default;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;  // serialised form
  std::optional<std::uint16_t> port_;
  bool opaque_path_ = false;
  std::string opaque_;                 // the path when opaque_path_
  std::vector<std::string> segments_;  // the path otherwise
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
  inline static const std::string empty_;
};

// Canonical text of a single URL component, as the parser computes it when
// started inside that component on an otherwise complete special URL (the
// way the standard's setters work and the URL Pattern standard canonicalises
// the literal text of a pattern). nullopt when the text is not valid there.
namespace url_component {
std::optional<std::string> scheme(std::string_view text);
std::string userinfo(std::string_view text);
std::optional<std::string> hostname(std::string_view text);
std::optional<std::string> port(std::string_view text);  // no default-port removal
std::string path(std::string_view text);
std::string opaque_path(std::string_view text);
std::string query(std::string_view text);
std::string fragment(std::string_view text);
}  // namespace url_component

}  // namespace velta
