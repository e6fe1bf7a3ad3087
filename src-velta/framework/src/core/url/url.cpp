/*
 * Parses URL text into a Url with a byte-at-a-time state machine that follows the URL standard's
 * basic parser, and serialises the parsed parts back out. UrlParser cleans the input once in its
 * constructor. run then feeds one byte, or kEof, per step to run_state. Each state gathers text in
 * buffer_, writes finished parts straight into the target Url, and can step pointer_ back so that
 * the next state re-reads the same byte. Url::parse starts a full parse. The url_component
 * functions instead start the machine at one component's state on a prepared URL, so that a single
 * piece of text is canonicalised as that component alone.
 */
#include "velta/url.hpp"

#include "url_internal.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace velta {
using namespace url_detail;

// ---- the state machine -----------------------------------------------------

class UrlParser {
 public:
  enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    hostname,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
  };

  // `override` starts the machine inside one component of an existing URL,
  // as the standard's "state override" does.
  UrlParser(std::string_view input, const Url* base, Url& url, std::optional<State> override)
      : base_(base), url_(url), state_(override.value_or(State::scheme_start)), override_(override) {
    std::string text = to_scalar_values(input);
    std::size_t begin = 0, end = text.size();
    // Leading and trailing bytes at or below 0x20 are trimmed only for a full parse; text fed into
    // one component under an override keeps them.
    if (!override) {
      while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
      while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    }
    for (std::size_t i = begin; i < end; ++i) {
      if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') input_ += text[i];
    }
  }

  // The loop adds one to pointer_ after each step, so a state that sets pointer_ back by one
  // re-reads the same byte in its new state, and pointer_ = -1 restarts at byte 0. When pointer_
  // reaches the end, kEof is fed so that states can flush their buffer. The loop then returns true
  // unless that step moved pointer_ back, and a state that reports stop ends it early.
  bool run() {
    for (;; ++pointer_) {
      const int c =
          pointer_ < static_cast<std::ptrdiff_t>(input_.size()) ? static_cast<unsigned char>(input_[pointer_]) : kEof;
      const Step step = run_state(c);
      if (step == Step::fail) return false;
      if (step == Step::stop) return true;
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) return true;
    }
  }

  // error_ stays invalid unless parse_host reports unsupported_idna, so a caller can tell a
  // refused non-ASCII or "xn--" host apart from other failures.
  UrlError error() const { return error_; }

  // The URL that single components are canonicalised against.
  static Url special_dummy() { return *Url::parse("https://dummy.invalid/"); }
  static Url blank() { return Url(); }
  // The dummy's path is a single empty segment; clearing it lets the path_start override build a
  // fresh path instead of appending to it.
  static void clear_path(Url& url) { url.segments_.clear(); }

 private:
  enum class Step { next, stop, fail };

  bool special() const { return is_special_scheme(url_.scheme_); }
  // This is the text after the current byte, and it is empty when pointer_ is at or past the last
  // byte.
  std::string_view remaining() const {
    const std::size_t from = static_cast<std::size_t>(pointer_ + 1);
    return from <= input_.size() ? std::string_view(input_).substr(from) : std::string_view();
  }
  // Unlike remaining, this includes the current byte; at the end of the input it is empty.
  std::string_view from_pointer() const { return std::string_view(input_).substr(pointer_); }

  // A file URL whose only segment is a normalised drive letter such as "C:" keeps that segment, so
  // ".." can't climb above the drive. Otherwise the last segment is dropped, and an empty path
  // stays empty.
  void shorten_path() {
    auto& path = url_.segments_;
    if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
    if (!path.empty()) path.pop_back();
  }

  // base_ is non-null here: the relative states are reached only through no_scheme, which checks
  // it, or through special_relative_or_authority, which is entered only with a base.
  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  Step fail() { return Step::fail; }

  // On success the buffer is emptied so the next state starts clean. On failure error_ holds the
  // kind of error that parse_host set.
  Step host_into_url(bool opaque) {
    auto host = parse_host(buffer_, opaque, error_);
    if (!host) return Step::fail;
    url_.host_ = std::move(*host);
    buffer_.clear();
    return Step::next;
  }

  Step run_state(int c);

  std::string input_;
  const Url* base_;
  Url& url_;
  State state_;
  std::optional<State> override_;
  // pointer_ is signed so that it can sit at -1 after a restart and be brought back to 0 by the
  // loop's increment.
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;
  // at_sign_seen_ and password_token_seen_ persist across the authority state's steps.
  // inside_brackets_ keeps a ':' inside an IPv6 literal from starting a port.
  bool at_sign_seen_ = false, inside_brackets_ = false, password_token_seen_ = false;
  UrlError error_ = UrlError::invalid;
};

UrlParser::Step UrlParser::run_state(int c) {
  // Backslash ends the authority only for special schemes.
  const bool is_end_of_authority = c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  switch (state_) {
    case State::scheme_start:
      if (is_alpha(c)) {
        buffer_ += to_lower(static_cast<char>(c));
        state_ = State::scheme;
      } else if (!override_) {
        state_ = State::no_scheme;
        --pointer_;
      } else {
        return fail();
      }
      return Step::next;

    case State::scheme:
      if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
        buffer_ += to_lower(static_cast<char>(c));
      } else if (c == ':') {
        url_.scheme_ = std::move(buffer_);
        buffer_.clear();
        // The file scheme always goes to the file state, whatever the base is.
        if (url_.scheme_ == "file") {
          state_ = State::file;
        } else if (special() && base_ && base_->scheme_ == url_.scheme_) {
          state_ = State::special_relative_or_authority;
        } else if (special()) {
          state_ = State::special_authority_slashes;
        } else if (remaining().substr(0, 1) == "/") {
          state_ = State::path_or_authority;
          ++pointer_;
        } else {
          // Any other non-special URL, such as "mailto:x", gets an opaque path in place of
          // segments.
          url_.opaque_path_ = true;
          url_.opaque_.clear();
          state_ = State::opaque_path;
        }
      } else if (!override_) {
        // A byte outside the scheme set before any ':' means the text had no scheme after all.
        // Setting pointer_ = -1 restarts the whole input in no_scheme.
        buffer_.clear();
        state_ = State::no_scheme;
        pointer_ = -1;
      } else {
        return fail();
      }
      return Step::next;

    case State::no_scheme:
      // A schemeless input can't be resolved without a base. Against an opaque-path base it can be
      // resolved only when it is just a fragment.
      if (!base_ || (base_->opaque_path_ && c != '#')) return fail();
      // Everything except the fragment is copied from the base, and the '#' that led here is
      // consumed by this step.
      if (base_->opaque_path_) {
        url_.scheme_ = base_->scheme_;
        url_.opaque_path_ = true;
        url_.opaque_ = base_->opaque_;
        url_.query_ = base_->query_;
        url_.fragment_ = "";
        state_ = State::fragment;
      } else {
        state_ = base_->scheme_ != "file" ? State::relative : State::file;
        --pointer_;
      }
      return Step::next;

    case State::special_relative_or_authority:
      // A "//" after "http:" against an http base starts an authority, and ++pointer_ steps over
      // the second slash.
      if (c == '/' && remaining().substr(0, 1) == "/") {
        state_ = State::special_authority_ignore_slashes;
        ++pointer_;
      } else {
        state_ = State::relative;
        --pointer_;
      }
      return Step::next;

    case State::path_or_authority:
      if (c == '/') {
        state_ = State::authority;
      } else {
        state_ = State::path;
        --pointer_;
      }
      return Step::next;

    case State::relative:
      url_.scheme_ = base_->scheme_;
      if (c == '/' || (special() && c == '\\')) {
        state_ = State::relative_slash;
      } else {
        copy_authority_from_base();
        url_.segments_ = base_->segments_;
        url_.query_ = base_->query_;
        if (c == '?') {
          url_.query_ = "";
          state_ = State::query;
        } else if (c == '#') {
          url_.fragment_ = "";
          state_ = State::fragment;
        } else if (c != kEof) {
          url_.query_.reset();
          shorten_path();
          state_ = State::path;
          --pointer_;
        }
      }
      return Step::next;

    case State::relative_slash:
      // "//" (or backslashes for special schemes) starts a new authority. A single slash keeps the
      // base authority and begins an absolute path from empty segments.
      if (special() && (c == '/' || c == '\\')) {
        state_ = State::special_authority_ignore_slashes;
      } else if (c == '/') {
        state_ = State::authority;
      } else {
        copy_authority_from_base();
        state_ = State::path;
        --pointer_;
      }
      return Step::next;

    case State::special_authority_slashes:
      state_ = State::special_authority_ignore_slashes;
      // If the next two bytes are "//", the second one is skipped. Otherwise the byte is re-read,
      // so "http:a" still reaches the authority state.
      if (c == '/' && remaining().substr(0, 1) == "/")
        ++pointer_;
      else
        --pointer_;
      return Step::next;

    case State::special_authority_ignore_slashes:
      // Any run of slashes and backslashes is skipped here.
      if (c != '/' && c != '\\') {
        state_ = State::authority;
        --pointer_;
      }
      return Step::next;

    case State::authority:
      // Everything buffered so far was userinfo. A second '@' means the earlier one belonged to
      // it, so "%40" is put in front of the new text: "a@b@c" gives the username "a%40b". Only the
      // first ':' splits username from password; later colons are encoded into the password.
      if (c == '@') {
        if (at_sign_seen_) buffer_.insert(0, "%40");
        at_sign_seen_ = true;
        for (char b : buffer_) {
          if (b == ':' && !password_token_seen_) {
            password_token_seen_ = true;
            continue;
          }
          percent_encode_byte(static_cast<unsigned char>(b), EncodeSet::userinfo,
                              password_token_seen_ ? url_.password_ : url_.username_);
        }
        buffer_.clear();
      } else if (is_end_of_authority) {
        if (at_sign_seen_ && buffer_.empty()) return fail();
        pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::host;
      } else {
        buffer_ += static_cast<char>(c);
      }
      return Step::next;

    case State::host:
    case State::hostname:
      // For file URLs under an override, host parsing is handed to file_host with the current byte
      // re-read.
      if (override_ && url_.scheme_ == "file") {
        --pointer_;
        state_ = State::file_host;
      } else if (c == ':' && !inside_brackets_) {
        // An empty host before ':' fails, and the hostname override refuses a port outright.
        if (buffer_.empty() || override_ == State::hostname) return fail();
        // Non-special schemes get an opaque host, which is not decoded or lowercased.
        if (host_into_url(!special()) == Step::fail) return fail();
        state_ = State::port;
      } else if (is_end_of_authority) {
        --pointer_;
        // Special schemes need a host. An override also can't empty the host while userinfo or a
        // port is still set.
        if (special() && buffer_.empty()) return fail();
        if (override_ && buffer_.empty() && (!url_.username_.empty() || !url_.password_.empty() || url_.port_)) {
          return fail();
        }
        if (host_into_url(!special()) == Step::fail) return fail();
        state_ = State::path_start;
        // Under an override, parsing ends as soon as the host is stored.
        if (override_) return Step::stop;
      } else {
        if (c == '[') inside_brackets_ = true;
        if (c == ']') inside_brackets_ = false;
        buffer_ += static_cast<char>(c);
      }
      return Step::next;

    case State::port:
      if (is_digit(c)) {
        buffer_ += static_cast<char>(c);
      } else if (is_end_of_authority || override_) {
        if (!buffer_.empty()) {
          unsigned long port = 0;
          for (char d : buffer_) {
            port = port * 10 + static_cast<unsigned long>(d - '0');
            // The running value fails as soon as it passes 65535, so "65536" fails while "0080"
            // gives 80.
            if (port > 65535) return fail();
          }
          if (default_port(url_.scheme_) == port)
            url_.port_.reset();
          else
            url_.port_ = static_cast<std::uint16_t>(port);
          buffer_.clear();
          if (override_) return Step::stop;
        }
        if (override_) return fail();
        state_ = State::path_start;
        --pointer_;
      } else {
        return fail();
      }
      return Step::next;

    case State::file:
      url_.scheme_ = "file";
      url_.host_ = "";
      if (c == '/' || c == '\\') {
        state_ = State::file_slash;
      } else if (base_ && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        url_.segments_ = base_->segments_;
        url_.query_ = base_->query_;
        if (c == '?') {
          url_.query_ = "";
          state_ = State::query;
        } else if (c == '#') {
          url_.fragment_ = "";
          state_ = State::fragment;
        } else if (c != kEof) {
          url_.query_.reset();
          // A drive letter at the current byte, as in "C:/x", replaces the whole base path instead
          // of only its last segment.
          if (!starts_with_windows_drive_letter(from_pointer()))
            shorten_path();
          else
            url_.segments_.clear();
          state_ = State::path;
          --pointer_;
        }
      } else {
        state_ = State::path;
        --pointer_;
      }
      return Step::next;

    case State::file_slash:
      if (c == '/' || c == '\\') {
        state_ = State::file_host;
      } else {
        if (base_ && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          if (!starts_with_windows_drive_letter(from_pointer()) && !base_->segments_.empty() &&
              is_normalized_windows_drive_letter(base_->segments_[0])) {
            url_.segments_.push_back(base_->segments_[0]);
          }
        }
        state_ = State::path;
        --pointer_;
      }
      return Step::next;

    case State::file_host:
      if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
        --pointer_;
        if (!override_ && is_windows_drive_letter(buffer_)) {
          state_ = State::path;  // the buffer becomes the first path segment
        } else if (buffer_.empty()) {
          url_.host_ = "";
          if (override_) return Step::stop;
          state_ = State::path_start;
        } else {
          if (host_into_url(false) == Step::fail) return fail();
          // The host "localhost" is stored as an empty host.
          if (url_.host_ == "localhost") url_.host_ = "";
          if (override_) return Step::stop;
          state_ = State::path_start;
        }
      } else {
        buffer_ += static_cast<char>(c);
      }
      return Step::next;

    case State::path_start:
      // For special schemes a leading slash or backslash is consumed here, and any other byte is
      // re-read in path.
      if (special()) {
        state_ = State::path;
        if (c != '/' && c != '\\') --pointer_;
      } else if (!override_ && c == '?') {
        url_.query_ = "";
        state_ = State::query;
      } else if (!override_ && c == '#') {
        url_.fragment_ = "";
        state_ = State::fragment;
      } else if (c != kEof) {
        state_ = State::path;
        if (c != '/') --pointer_;
      } else if (override_ && !url_.host_) {
        url_.segments_.emplace_back();
      }
      return Step::next;

    case State::path: {
      const bool slash = c == '/' || (special() && c == '\\');
      // A segment ends at a slash, at the end of input, or, without an override, at '?' or '#'.
      if (c == kEof || slash || (!override_ && (c == '?' || c == '#'))) {
        // A ".." segment in any of its percent-encoded forms removes the previous segment. When it
        // ends the path an empty segment is added, so "/a/b/.." serialises as "/a/" rather than
        // "/a".
        if (is_double_dot(buffer_)) {
          shorten_path();
          if (!slash) url_.segments_.emplace_back();
        } else if (is_single_dot(buffer_)) {
          if (!slash) url_.segments_.emplace_back();
        } else {
          // The first segment of a file URL written with '|', such as "C|", is normalised to "C:".
          if (url_.scheme_ == "file" && url_.segments_.empty() && is_windows_drive_letter(buffer_)) {
            buffer_[1] = ':';
          }
          url_.segments_.push_back(std::move(buffer_));
        }
        buffer_.clear();
        if (c == '?') {
          url_.query_ = "";
          state_ = State::query;
        } else if (c == '#') {
          url_.fragment_ = "";
          state_ = State::fragment;
        }
      } else {
        // Bytes are percent-encoded with the path set as they are read, so the buffer holds
        // canonical text.
        percent_encode_byte(static_cast<unsigned char>(c), EncodeSet::path, buffer_);
      }
      return Step::next;
    }

    case State::opaque_path:
      if (c == '?') {
        url_.query_ = "";
        state_ = State::query;
      } else if (c == '#') {
        url_.fragment_ = "";
        state_ = State::fragment;
      } else if (c != kEof) {
        // The c0_control set adds nothing to the common rule, so only control bytes and bytes
        // above 0x7E are encoded here.
        percent_encode_byte(static_cast<unsigned char>(c), EncodeSet::c0_control, url_.opaque_);
      }
      return Step::next;

    case State::query:
      // The query is buffered and encoded in one go at '#' or at the end. Special schemes also
      // encode the single quote. Every transition into this state sets query_ first, and
      // url_component::query starts from a URL that has an empty query.
      if ((!override_ && c == '#') || c == kEof) {
        *url_.query_ += percent_encode(buffer_, special() ? EncodeSet::special_query : EncodeSet::query);
        buffer_.clear();
        if (c == '#') {
          url_.fragment_ = "";
          state_ = State::fragment;
        }
      } else {
        buffer_ += static_cast<char>(c);
      }
      return Step::next;

    case State::fragment:
      // fragment_ is likewise set on every entry to this state.
      if (c != kEof) percent_encode_byte(static_cast<unsigned char>(c), EncodeSet::fragment, *url_.fragment_);
      return Step::next;
  }
  return fail();
}

// ---- Url ---------------------------------------------------------------------

std::optional<Url> Url::parse(std::string_view input, const Url* base, UrlError* error) {
  // Each call uses a fresh Url and no override. error is written only on failure, and only if the
  // caller passed it.
  Url url;
  UrlParser parser(input, base, url, std::nullopt);
  if (!parser.run()) {
    if (error) *error = parser.error();
    return std::nullopt;
  }
  return url;
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

std::string Url::href() const {
  std::string out = scheme_ + ":";
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) out += ":" + password_;
      out += "@";
    }
    out += host();
  } else if (!opaque_path_ && segments_.size() > 1 && segments_[0].empty()) {
    out += "/.";
  }
  out += pathname();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

std::string Url::origin() const {
  // A blob URL takes the origin of the URL in its path when that URL is http or https, and "null"
  // otherwise.
  if (scheme_ == "blob") {
    const auto inner = Url::parse(pathname());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  // Special schemes other than file serialise their origin as scheme, host and any non-default
  // port.
  if (is_special() && scheme_ != "file") return scheme_ + "://" + host();
  return "null";
}

std::string Url::protocol() const { return scheme_ + ":"; }

std::string Url::host() const {
  if (!host_) return "";
  // The port is appended only when it is set, and a default port is never stored.
  return port_ ? *host_ + ":" + std::to_string(*port_) : *host_;
}

std::string Url::pathname() const {
  if (opaque_path_) return opaque_;
  std::string out;
  // Each segment gets a leading '/', so the segments "a" and "" give "/a/".
  for (const auto& segment : segments_) out += "/" + segment;
  return out;
}

// An empty query gives "" here, although href still writes the lone '?'.
std::string Url::search() const { return query_ && !query_->empty() ? "?" + *query_ : ""; }

std::string Url::hash() const { return fragment_ && !fragment_->empty() ? "#" + *fragment_ : ""; }

// ---- single components ---------------------------------------------------

namespace url_component {

std::optional<std::string> scheme(std::string_view text) {
  // The text is validated by parsing it as the scheme of a fixed URL, which returns the scheme
  // lowercased ("HTTP" gives "http"). Empty text or a bad scheme byte makes the parse fail.
  const auto url = Url::parse(std::string(text) + "://dummy.invalid/");
  if (!url) return std::nullopt;
  return url->scheme();
}

std::string userinfo(std::string_view text) { return percent_encode(text, EncodeSet::userinfo); }

std::optional<std::string> hostname(std::string_view text) {
  Url url = UrlParser::special_dummy();
  // The text runs in the hostname override on a special URL, so it is parsed as a domain or IP
  // address, and a ':' fails instead of setting a port.
  if (!UrlParser(text, nullptr, url, UrlParser::State::hostname).run()) return std::nullopt;
  return url.hostname();
}

std::optional<std::string> port(std::string_view text) {
  Url url = UrlParser::blank();  // no scheme, so no port counts as a default one
  if (!UrlParser(text, nullptr, url, UrlParser::State::port).run()) return std::nullopt;
  // Any port that is parsed is stored, because the blank URL has no default port.
  return url.port() ? std::optional(std::to_string(*url.port())) : std::optional(std::string());
}

std::string path(std::string_view text) {
  // The text is read as a special path: backslashes become slashes, dot segments fold and bytes
  // are path-encoded. path_start and path never fail, so the result of run needs no check.
  Url url = UrlParser::special_dummy();
  UrlParser::clear_path(url);
  UrlParser(text, nullptr, url, UrlParser::State::path_start).run();
  return url.pathname();
}

std::string opaque_path(std::string_view text) {
  // "dummy:" parses as a non-special URL with an opaque path. The opaque_path state has no failing
  // branch.
  Url url = *Url::parse("dummy:");
  UrlParser(text, nullptr, url, UrlParser::State::opaque_path).run();
  return url.pathname();
}

std::string query(std::string_view text) {
  // The trailing '?' gives the dummy an empty query for the query state to append to.
  Url url = *Url::parse("https://dummy.invalid/?");
  UrlParser(text, nullptr, url, UrlParser::State::query).run();
  return *url.query();
}

std::string fragment(std::string_view text) {
  // The trailing '#' gives the dummy an empty fragment for the fragment state to append to.
  Url url = *Url::parse("https://dummy.invalid/#");
  UrlParser(text, nullptr, url, UrlParser::State::fragment).run();
  return *url.fragment();
}

}  // namespace url_component
}  // namespace velta
