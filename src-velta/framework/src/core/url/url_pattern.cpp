#include "velta/url_pattern.hpp"

#include "url_internal.hpp"

#include <functional>
#include <utility>

namespace velta {
namespace {

using url_detail::decode_utf8;
using url_detail::encode_utf8;
using url_detail::kSpecialSchemes;

// The message names the refused feature in the plural, such as "named groups".
[[noreturn]] void unsupported(const std::string& what) {
  throw UrlPatternError(what + " are not supported in URL patterns");
}

// ---- tokens ------------------------------------------------------------------

enum class TokenType { open, close, regexp, name, character, escaped, modifier, asterisk, end, invalid };

struct Token {
  TokenType type;
  // The value field holds the token's text as UTF-8, while index counts code points.
  std::size_t index;  // code point position in the pattern
  std::string value;
};

// Names follow JavaScript identifiers. Every non-ASCII code point counts as a
// name code point here: names are refused anyway, so that only turns such
// text into an error, never into a different match.
bool is_name_code_point(char32_t c, bool first) {
  if (c >= 0x80 || c == '$' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return !first && c >= '0' && c <= '9';
}

class Tokenizer {
 public:
  // In lenient mode a syntax error becomes an invalid token instead of an exception.
  Tokenizer(std::u32string_view input, bool lenient) : in_(input), lenient_(lenient) {}

  // index_ marks the start of the current token, and next_ is the code point after cp_. Each
  // branch either throws or adds a token that moves index_ forward.
  std::vector<Token> run() {
    while (index_ < in_.size()) {
      seek(index_);
      if (cp_ == '*')
        add_default(TokenType::asterisk);
      else if (cp_ == '+' || cp_ == '?')
        add_default(TokenType::modifier);
      else if (cp_ == '\\')
        escaped();
      else if (cp_ == '{')
        add_default(TokenType::open);
      else if (cp_ == '}')
        add_default(TokenType::close);
      else if (cp_ == ':')
        name();
      else if (cp_ == '(')
        regexp();
      else
        add_default(TokenType::character);
    }
    // The end token sits at the input's length and has an empty value.
    add(TokenType::end, index_, index_, 0);
    return std::move(tokens_);
  }

 private:
  void next() { cp_ = in_[next_++]; }
  void seek(std::size_t i) {
    next_ = i;
    next();
  }
  // The token's index is the index_ at which it started, and index_ then jumps to next_pos.
  void add(TokenType type, std::size_t next_pos, std::size_t value_pos, std::size_t length) {
    tokens_.push_back({type, index_, encode_utf8(in_.substr(value_pos, length))});
    index_ = next_pos;
  }
  void add_default(TokenType type) { add(type, next_, index_, next_ - index_); }
  // In lenient mode the bad span is kept as an invalid token that starts at value_pos.
  void error(std::size_t next_pos, std::size_t value_pos) {
    if (!lenient_) throw UrlPatternError("invalid URL pattern syntax");
    add(TokenType::invalid, next_pos, value_pos, next_pos - value_pos);
  }

  void escaped() {
    // A trailing backslash has nothing to escape.
    if (index_ == in_.size() - 1) return error(next_, index_);
    const std::size_t escaped_index = next_;
    next();
    // The token's value is the escaped code point alone, without the backslash.
    add(TokenType::escaped, next_, escaped_index, next_ - escaped_index);
  }

  // This reads the longest run of name code points after ':'. A ':' with none after it, as in
  // "http:", is an error, so in lenient mode the ':' becomes an invalid token that is_char still
  // treats as a plain ':'.
  void name() {
    const std::size_t start = next_;
    std::size_t pos = start;
    while (pos < in_.size()) {
      seek(pos);
      if (!is_name_code_point(cp_, pos == start)) break;
      pos = next_;
    }
    if (pos <= start) return error(start, index_);
    add(TokenType::name, pos, start, pos - start);
  }

  // This scans to the matching ')' while tracking the nesting depth. An escape skips the next code
  // point, non-ASCII text is refused, the group may not start with '?', and a nested '(' must be
  // followed by '?'.
  void regexp() {
    int depth = 1;
    const std::size_t start = next_;
    std::size_t pos = start;
    while (pos < in_.size()) {
      seek(pos);
      if (cp_ >= 0x80 || (pos == start && cp_ == '?')) return error(start, index_);
      if (cp_ == '\\') {
        if (pos == in_.size() - 1) return error(start, index_);
        next();
        if (cp_ >= 0x80) return error(start, index_);
        pos = next_;
        continue;
      }
      if (cp_ == ')') {
        if (--depth == 0) {
          pos = next_;
          break;
        }
      } else if (cp_ == '(') {
        ++depth;
        if (pos == in_.size() - 1) return error(start, index_);
        const std::size_t temporary = next_;
        next();
        if (cp_ != '?') return error(start, index_);
        next_ = temporary;
      }
      pos = next_;
    }
    // An unclosed group fails, and so does an empty one, "()". The token's value excludes the
    // closing parenthesis.
    if (depth != 0 || pos - start - 1 == 0) return error(start, index_);
    add(TokenType::regexp, pos, start, pos - start - 1);
  }

  std::u32string_view in_;
  bool lenient_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0, next_ = 0;
  char32_t cp_ = 0;
};

// ---- canonicalisation of literal text --------------------------------------

using Encoder = std::function<std::string(std::string_view)>;

// This throws with the component's name and the offending text, and otherwise unwraps the value.
std::string required(std::optional<std::string> value, const char* component, std::string_view text) {
  if (!value)
    throw UrlPatternError("invalid " + std::string(component) + " in URL pattern: \"" + std::string(text) + "\"");
  return std::move(*value);
}

std::string canonical_protocol(std::string_view v) {
  return v.empty() ? "" : required(url_component::scheme(v), "protocol", v);
}
std::string canonical_userinfo(std::string_view v) { return url_component::userinfo(v); }
std::string canonical_hostname(std::string_view v) {
  return v.empty() ? "" : required(url_component::hostname(v), "hostname", v);
}
// Only hex digits, brackets and colons pass, and A to F are lowered. The text is not run through
// parse_ipv6, so "[0:0::1]" keeps its form apart from case.
std::string canonical_ipv6_hostname(std::string_view v) {
  std::string out;
  for (char c : v) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':') required(std::nullopt, "hostname", v);
    out += (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}
std::string canonical_port(std::string_view v) { return v.empty() ? "" : required(url_component::port(v), "port", v); }
std::string canonical_pathname(std::string_view v) {
  if (v.empty()) return "";
  // Literal text can be a piece of a path: a stand-in first segment keeps
  // the parser from adding a leading slash or folding a leading dot.
  const bool leading_slash = v.front() == '/';
  const std::string result = url_component::path((leading_slash ? "" : "/-") + std::string(v));
  if (leading_slash) return result;
  // A ".." in the text that climbs above its own start ("x/..") folds the
  // stand-in away: such text names no piece of a path.
  if (result.compare(0, 2, "/-") != 0) required(std::nullopt, "pathname", v);
  return result.substr(2);
}
std::string canonical_opaque_pathname(std::string_view v) { return url_component::opaque_path(v); }
std::string canonical_search(std::string_view v) { return url_component::query(v); }
std::string canonical_hash(std::string_view v) { return url_component::fragment(v); }

// The code point that a wildcard takes as its prefix in a component, if any.
constexpr std::string_view kNoPrefix;
constexpr std::string_view kPathnamePrefix = "/";

}  // namespace

// ---- compiling ------------------------------------------------------------

class UrlPatternCompiler {
 public:
  using Component = UrlPattern::Component;

  // The standard's "parse a pattern string" for literal text and "*".
  static Component compile(std::string_view input, const Encoder& encode, std::string_view prefix_code_point) {
    // The pattern is decoded to code points for the tokenizer, and the strict tokenizer throws on
    // bad syntax.
    const std::u32string text = decode_utf8(input);
    const std::vector<Token> tokens = Tokenizer(text, false).run();
    std::size_t i = 0;
    Component parts;
    std::string pending;
    // take consumes the current token only if it has the given type.
    const auto take = [&](TokenType type) -> const Token* { return tokens[i].type == type ? &tokens[i++] : nullptr; };
    // Pending literal text is encoded as one piece, so that the canonicaliser sees whole runs
    // rather than single characters.
    const auto flush = [&] {
      if (!pending.empty()) parts.push_back({false, encode(pending)});
      pending.clear();
    };
    // Only '*' is accepted as a wildcard; a name or regexp token throws.
    const auto wildcard = [&]() -> bool {
      if (take(TokenType::name)) unsupported("named groups");
      if (take(TokenType::regexp)) unsupported("regular-expression groups");
      return take(TokenType::asterisk) != nullptr;
    };
    // A '+', '?' or second '*' after a wildcard or group throws, so "**" is refused.
    const auto refuse_modifier = [&] {
      if (take(TokenType::modifier) || take(TokenType::asterisk)) unsupported("group modifiers");
    };
    const auto text_run = [&] {
      std::string out;
      for (const Token* t; (t = take(TokenType::character)) || (t = take(TokenType::escaped));) out += t->value;
      return out;
    };
    const auto add_wildcard = [&](const std::string& prefix, const std::string& suffix) {
      flush();
      if (!prefix.empty()) parts.push_back({false, encode(prefix)});
      parts.push_back({true, {}});
      if (!suffix.empty()) parts.push_back({false, encode(suffix)});
    };
    while (i < tokens.size()) {
      const Token* character = take(TokenType::character);
      if (wildcard()) {
        std::string prefix = character ? character->value : "";
        // A character before '*' that is not the prefix code point is ordinary text.
        if (!prefix.empty() && prefix != prefix_code_point) {
          pending += prefix;
          prefix.clear();
        }
        refuse_modifier();
        add_wildcard(prefix, "");
        continue;
      }
      const Token* fixed = character ? character : take(TokenType::escaped);
      if (fixed) {
        pending += fixed->value;
        continue;
      }
      // A "{...}" group holds text, at most one wildcard, then text. Without a wildcard, text_run
      // has already consumed everything up to the '}', so the whole group is plain text.
      if (take(TokenType::open)) {
        const std::string prefix = text_run();
        const bool has_wildcard = wildcard();
        const std::string suffix = text_run();
        if (!take(TokenType::close)) throw UrlPatternError("invalid URL pattern syntax");
        refuse_modifier();
        if (has_wildcard)
          add_wildcard(prefix, suffix);
        else
          pending += prefix;
        continue;
      }
      // Any other token, such as a stray '}', gets here, and only the end token is accepted.
      flush();
      if (!take(TokenType::end)) throw UrlPatternError("invalid URL pattern syntax");
    }
    return parts;
  }

  // This is true if the compiled protocol would accept any special scheme, so both "*" and "http"
  // count.
  static bool matches_special_scheme(const Component& protocol) {
    for (auto scheme : kSpecialSchemes) {
      if (UrlPattern::component_matches(protocol, scheme)) return true;
    }
    return false;
  }
};

// ---- the constructor string ---------------------------------------------------

namespace {

class ConstructorStringParser {
 public:
  explicit ConstructorStringParser(std::string_view input)
      : input_(decode_utf8(input)), tokens_(Tokenizer(input_, true).run()) {}

  // index_ points at the current token, and component_start_ at the first token of the component
  // being collected. increment_ is reset to 1 on each pass, but change_state and rewind set it to
  // 0, so the next token read is exactly the one they chose.
  UrlPatternInit run() {
    while (index_ < tokens_.size()) {
      increment_ = 1;
      if (tokens_[index_].type == TokenType::end) {
        // Reaching the end still in init means no ':' was found. The whole string is re-read from
        // its start as a hash, a search or a pathname.
        if (state_ == State::init) {
          rewind();
          if (is_char(index_, "#"))
            change_state(State::hash, 1);
          else if (is_search_prefix())
            change_state(State::search, 1);
          else
            change_state(State::pathname, 0);
          index_ += increment_;
          continue;
        }
        if (state_ == State::authority) {
          rewind_and_set(State::hostname);
          index_ += increment_;
          continue;
        }
        change_state(State::done, 0);
        break;
      }
      // The contents of a group are skipped, so a ':' or '/' inside "{...}" never ends a
      // component.
      if (tokens_[index_].type == TokenType::open) {
        ++group_depth_;
        index_ += increment_;
        continue;
      }
      if (group_depth_ > 0) {
        if (tokens_[index_].type == TokenType::close) {
          --group_depth_;
        } else {
          index_ += increment_;
          continue;
        }
      }
      step();
      index_ += increment_;
    }
    // A hostname with no port gets an empty port, so create does not widen it to "*" and only URLs
    // without a port match.
    if (result_.hostname && !result_.port) result_.port = "";
    return result_;
  }

 private:
  enum class State { init, protocol, authority, username, password, hostname, port, pathname, search, hash, done };

  void step() {
    switch (state_) {
      case State::init:
        // The first ':' means a protocol, so the parser rewinds and re-reads from the start in the
        // protocol state.
        if (is_char(index_, ":")) rewind_and_set(State::protocol);
        break;
      case State::protocol:
        if (is_char(index_, ":")) {
          // The protocol is compiled here because it decides whether the scheme is special. That
          // choice sets the pathname default and whether a missing "//" still leads to an
          // authority.
          const auto protocol = UrlPatternCompiler::compile(component_text(), canonical_protocol, kNoPrefix);
          special_ = UrlPatternCompiler::matches_special_scheme(protocol);
          if (is_char(index_ + 1, "/") && is_char(index_ + 2, "/"))
            change_state(State::authority, 3);
          else
            change_state(special_ ? State::authority : State::pathname, 1);
        }
        break;
      case State::authority:
        // An '@' ahead means userinfo, so the authority is re-read as a username. A delimiter
        // found first means the authority was all host.
        if (is_char(index_, "@"))
          rewind_and_set(State::username);
        else if (is_char(index_, "/") || is_search_prefix() || is_char(index_, "#"))
          rewind_and_set(State::hostname);
        break;
      case State::username:
        if (is_char(index_, ":"))
          change_state(State::password, 1);
        else if (is_char(index_, "@"))
          change_state(State::hostname, 1);
        break;
      case State::password:
        if (is_char(index_, "@")) change_state(State::hostname, 1);
        break;
      case State::hostname:
        // Brackets are counted so that colons inside an IPv6 literal don't start the port.
        if (is_char(index_, "["))
          ++bracket_depth_;
        else if (is_char(index_, "]"))
          --bracket_depth_;
        else if (is_char(index_, ":") && bracket_depth_ == 0)
          change_state(State::port, 1);
        else if (is_char(index_, "/"))
          change_state(State::pathname, 0);
        else if (is_search_prefix())
          change_state(State::search, 1);
        else if (is_char(index_, "#"))
          change_state(State::hash, 1);
        break;
      case State::port:
        if (is_char(index_, "/"))
          change_state(State::pathname, 0);
        else if (is_search_prefix())
          change_state(State::search, 1);
        else if (is_char(index_, "#"))
          change_state(State::hash, 1);
        break;
      case State::pathname:
        if (is_search_prefix())
          change_state(State::search, 1);
        else if (is_char(index_, "#"))
          change_state(State::hash, 1);
        break;
      case State::search:
        if (is_char(index_, "#")) change_state(State::hash, 1);
        break;
      case State::hash:
      case State::done:
        break;
    }
  }

  // This gives the result slot for each component state; init, authority and done have none.
  std::optional<std::string>* field(State s) {
    switch (s) {
      case State::protocol:
        return &result_.protocol;
      case State::username:
        return &result_.username;
      case State::password:
        return &result_.password;
      case State::hostname:
        return &result_.hostname;
      case State::port:
        return &result_.port;
      case State::pathname:
        return &result_.pathname;
      case State::search:
        return &result_.search;
      case State::hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  void change_state(State next, std::size_t skip) {
    if (auto* f = field(state_)) *f = component_text();
    if (state_ != State::init && next != State::done) {
      const bool before_host = state_ == State::protocol || state_ == State::authority || state_ == State::username ||
                               state_ == State::password;
      const bool before_path = before_host || state_ == State::hostname || state_ == State::port;
      if (before_host &&
          (next == State::port || next == State::pathname || next == State::search || next == State::hash) &&
          !result_.hostname) {
        result_.hostname = "";
      }
      if (before_path && (next == State::search || next == State::hash) && !result_.pathname) {
        result_.pathname = special_ ? "/" : "";
      }
      if ((before_path || state_ == State::pathname) && next == State::hash && !result_.search) {
        result_.search = "";
      }
    }
    state_ = next;
    index_ += skip;
    component_start_ = index_;
    // Zeroing increment_ keeps the loop's step from moving past the new component's first token.
    increment_ = 0;
  }

  void rewind() {
    index_ = component_start_;
    increment_ = 0;
  }
  void rewind_and_set(State s) {
    rewind();
    state_ = s;
  }
  // An index past the end falls back to the end token.
  const Token& safe_token(std::size_t i) const { return i < tokens_.size() ? tokens_[i] : tokens_.back(); }

  // A token that stands for the given text as a plain character.
  bool is_char(std::size_t i, std::string_view value) const {
    const Token& t = safe_token(i);
    // Invalid tokens are included, so a ':' that failed as a name still counts as a delimiter.
    return t.value == value &&
           (t.type == TokenType::character || t.type == TokenType::escaped || t.type == TokenType::invalid);
  }

  // A '?' is a modifier token after a name, a regexp, a group or a '*', so it starts the search
  // only after something else: in "/a?x" it does, while after "*" it is a modifier.
  bool is_search_prefix() const {
    if (is_char(index_, "?")) return true;
    if (tokens_[index_].value != "?") return false;
    if (index_ == 0) return true;
    const TokenType previous = safe_token(index_ - 1).type;
    return previous != TokenType::name && previous != TokenType::regexp && previous != TokenType::close &&
           previous != TokenType::asterisk;
  }

  // The text spans from the start token's code-point index to the current token's index and is
  // re-encoded to UTF-8.
  std::string component_text() const {
    const std::size_t begin = safe_token(component_start_).index;
    return encode_utf8(std::u32string_view(input_).substr(begin, tokens_[index_].index - begin));
  }

  std::u32string input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0, index_ = 0, increment_ = 1;
  int group_depth_ = 0, bracket_depth_ = 0;
  bool special_ = false;
  State state_ = State::init;
};

// An IPv6 pattern starts with '[', or with '[' inside a group or after a backslash.
bool is_ipv6_hostname_pattern(std::string_view s) {
  return s.size() >= 2 && (s[0] == '[' || ((s[0] == '{' || s[0] == '\\') && s[1] == '['));
}

}  // namespace

UrlPatternInit parse_url_pattern_constructor_string(std::string_view input) {
  return ConstructorStringParser(input).run();
}

// ---- UrlPattern ----------------------------------------------------------------

UrlPattern UrlPattern::create(const UrlPatternInit& init) {
  // Leading or trailing delimiters are stripped from the protocol, search and hash, and every
  // absent component becomes "*".
  UrlPatternInit in = init;
  if (in.protocol && !in.protocol->empty() && in.protocol->back() == ':') in.protocol->pop_back();
  if (in.search && !in.search->empty() && in.search->front() == '?') in.search->erase(0, 1);
  if (in.hash && !in.hash->empty() && in.hash->front() == '#') in.hash->erase(0, 1);
  for (auto* c :
       {&in.protocol, &in.username, &in.password, &in.hostname, &in.port, &in.pathname, &in.search, &in.hash}) {
    if (!*c) *c = "*";
  }
  static constexpr std::pair<std::string_view, std::string_view> kDefaultPorts[] = {
      {"http", "80"}, {"https", "443"}, {"ws", "80"}, {"wss", "443"}, {"ftp", "21"}};
  // The default port of the literal protocol is dropped, so "http" with "80" becomes "", which
  // matches how Url stores default ports.
  for (const auto& [scheme, default_port] : kDefaultPorts) {
    if (*in.protocol == scheme && *in.port == default_port) in.port = "";
  }
  using C = UrlPatternCompiler;
  UrlPattern p;
  p.components_[protocol] = C::compile(*in.protocol, canonical_protocol, kNoPrefix);
  p.components_[username] = C::compile(*in.username, canonical_userinfo, kNoPrefix);
  p.components_[password] = C::compile(*in.password, canonical_userinfo, kNoPrefix);
  p.components_[hostname] = C::compile(
      *in.hostname, is_ipv6_hostname_pattern(*in.hostname) ? canonical_ipv6_hostname : canonical_hostname, kNoPrefix);
  p.components_[port] = C::compile(*in.port, canonical_port, kNoPrefix);
  // The pathname is read as a hierarchical path with '/' as the wildcard prefix only if the
  // protocol pattern can match a special scheme; otherwise it is read as an opaque path.
  p.components_[pathname] = C::matches_special_scheme(p.components_[protocol])
                                ? C::compile(*in.pathname, canonical_pathname, kPathnamePrefix)
                                : C::compile(*in.pathname, canonical_opaque_pathname, kNoPrefix);
  p.components_[search] = C::compile(*in.search, canonical_search, kNoPrefix);
  p.components_[hash] = C::compile(*in.hash, canonical_hash, kNoPrefix);
  return p;
}

UrlPattern UrlPattern::parse(std::string_view constructor_string) {
  const UrlPatternInit init = parse_url_pattern_constructor_string(constructor_string);
  if (!init.protocol) throw UrlPatternError("a URL pattern without base URL must name its protocol");
  return create(init);
}

bool UrlPattern::component_matches(const Component& pattern, std::string_view text) {
  // Literal runs separated by wildcards: the first run anchors the start,
  // the last the end, and the ones between are taken at their first
  // occurrence, which is enough when every wildcard matches any text.
  std::vector<std::string> runs(1);
  for (const auto& piece : pattern) {
    if (piece.wildcard)
      runs.emplace_back();
    else
      runs.back() += piece.literal;
  }
  // A pattern with no wildcard needs an exact match.
  if (runs.size() == 1) return text == runs[0];
  const std::string& first = runs.front();
  const std::string& last = runs.back();
  // The first and last runs must fit without overlapping, so "ab*ba" fails against "aba" because 2
  // + 2 > 3.
  if (text.size() < first.size() + last.size() || text.substr(0, first.size()) != first ||
      text.substr(text.size() - last.size()) != last) {
    return false;
  }
  std::string_view middle = text.substr(first.size(), text.size() - first.size() - last.size());
  for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
    const std::size_t at = middle.find(runs[i]);
    if (at == std::string_view::npos) return false;
    middle.remove_prefix(at + runs[i].size());
  }
  return true;
}

bool UrlPattern::matches(const Url& url) const {
  // The port is compared as decimal text, or "" when absent, and a missing query or fragment is
  // compared as "".
  const std::string port_text = url.port() ? std::to_string(*url.port()) : "";
  return component_matches(components_[protocol], url.scheme()) &&
         component_matches(components_[username], url.username()) &&
         component_matches(components_[password], url.password()) &&
         component_matches(components_[hostname], url.hostname()) && component_matches(components_[port], port_text) &&
         component_matches(components_[pathname], url.pathname()) &&
         component_matches(components_[search], url.query().value_or("")) &&
         component_matches(components_[hash], url.fragment().value_or(""));
}

RemoteUrlPattern parse_remote_url_pattern() {
  RemoteUrlPattern result;
  // The pattern text is fixed here, and the search, hash and a root or empty pathname are widened
  // to "*".
  result.text = "http://127.0.0.1:*/*";
  try {
    UrlPatternInit init = parse_url_pattern_constructor_string(result.text);
    if (!init.search || init.search->empty()) init.search = "*";
    if (!init.hash || init.hash->empty()) init.hash = "*";
    if (!init.pathname || init.pathname->empty() || *init.pathname == "/") init.pathname = "*";
    if (!init.protocol) throw UrlPatternError("a URL pattern without base URL must name its protocol");
    result.pattern = std::make_shared<const UrlPattern>(UrlPattern::create(init));
  } catch (const UrlPatternError& e) {
    // Parse errors are returned in result.error instead of being thrown, and pattern stays unset.
    result.error = e.what();
  }
  return result;
}

}  // namespace velta
