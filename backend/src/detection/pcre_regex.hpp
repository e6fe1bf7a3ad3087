#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace veskor::backend::detection {

// A byte range inside UTF-8 text.
struct ByteSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// A PCRE2 expression compiled once (UTF, Unicode properties, JIT when the
// platform has it) for the built-in patterns. Thread-safe for matching: each
// thread keeps its own match data and JIT stack.
class PcreRegex {
 public:
  // Throws std::runtime_error with PCRE2's message when the expression does
  // not compile. `limited_starts` allows `first_match` to bound where a match
  // may begin.
  explicit PcreRegex(const std::string& expression, bool limited_starts = false);
  ~PcreRegex();
  PcreRegex(PcreRegex&&) noexcept;
  PcreRegex& operator=(PcreRegex&&) noexcept;
  PcreRegex(const PcreRegex&) = delete;
  PcreRegex& operator=(const PcreRegex&) = delete;

  // Every non-overlapping match in `text` (valid UTF-8; the caller checks),
  // left to right. Each entry holds the whole match at [0] and the capture
  // groups after it (an unset group is {npos, npos}).
  std::vector<std::vector<ByteSpan>> find_all(std::string_view text) const;

  // The same matches as find_all, handed one by one to `visit` without
  // copying them: `groups[0]` is the whole match, `groups[1..count)` the
  // capture groups. The spans are valid only during the call.
  using MatchVisitor = std::function<void(const ByteSpan* groups, std::size_t count)>;
  void for_each_match(std::string_view text, const MatchVisitor& visit) const;

  // The leftmost match that begins in [from, last_start] (both character
  // boundaries of valid UTF-8 text; `last_start` is npos for "anywhere"). The
  // whole match goes to `groups[0]`, the capture groups after it; `groups`
  // holds group_count() entries. A bounded `last_start` needs a regex made
  // with `limited_starts`.
  enum class Search { found, none, too_costly };
  Search first_match(std::string_view text, std::size_t from, std::size_t last_start, ByteSpan* groups) const;

  // The whole match and the capture groups.
  std::size_t group_count() const { return groups_; }

  // The number of a named group, or -1.
  int group_number(const std::string& name) const;

 private:
  pcre2_real_code_8* code_ = nullptr;
  std::uint32_t groups_ = 1;  // the whole match and the capture groups
};

}  // namespace veskor::backend::detection
