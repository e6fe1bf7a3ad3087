#define PCRE2_CODE_UNIT_WIDTH 8
#include "detection/pcre_regex.hpp"

#include <pcre2.h>

#include <cstdint>
#include <new>
#include <stdexcept>

namespace veskor::backend::detection {

namespace {

std::string pcre_error_text(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}

struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

struct MatchContextDeleter {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

struct JitStackDeleter {
  void operator()(pcre2_jit_stack* stack) const { pcre2_jit_stack_free(stack); }
};

// The JIT's default stack (32 KiB) runs out on long runs of a repeated group;
// a larger one keeps such text matching instead of failing.
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 4 * 1024 * 1024;
// Match data of this many groups serves every built-in pattern.
constexpr std::uint32_t kSharedGroups = 32;

// What one thread needs to match: made once per thread, not per search, so a
// short text does not pay for allocating a JIT stack for every expression.
struct MatchResources {
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data{pcre2_match_data_create(kSharedGroups, nullptr)};
  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context{pcre2_match_context_create(nullptr)};
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> stack{
      pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr)};

  MatchResources() {
    if (!data || !context) throw std::bad_alloc();
    if (stack) pcre2_jit_stack_assign(context.get(), nullptr, stack.get());
  }
};

MatchResources& thread_resources() {
  thread_local MatchResources resources;
  return resources;
}

// The offset after the run of non-space characters at `position` and the
// spaces after it: where a scan goes on after a start that cost too much.
std::size_t after_this_word(std::string_view text, std::size_t position) {
  auto space = [&](std::size_t at) {
    const char c = text[at];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  };
  std::size_t at = position;
  while (at < text.size() && !space(at)) ++at;
  while (at < text.size() && space(at)) ++at;
  return at > position ? at : position + 1;
}

// The offset after the UTF-8 character at `position`.
std::size_t next_character(std::string_view text, std::size_t position) {
  ++position;
  while (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) ++position;
  return position;
}

}  // namespace

PcreRegex::PcreRegex(const std::string& expression) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                        PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr);
  if (code_ == nullptr) {
    throw std::runtime_error("pattern does not compile at offset " + std::to_string(offset) +
                             ": " + pcre_error_text(error));
  }
  // JIT is an optimisation only: without it the interpreter gives the same results.
  pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  std::uint32_t captures = 0;
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &captures);
  groups_ = captures + 1;
}

PcreRegex::~PcreRegex() {
  if (code_ != nullptr) pcre2_code_free(code_);
}

PcreRegex::PcreRegex(PcreRegex&& other) noexcept : code_(other.code_), groups_(other.groups_) {
  other.code_ = nullptr;
}

PcreRegex& PcreRegex::operator=(PcreRegex&& other) noexcept {
  if (this != &other) {
    if (code_ != nullptr) pcre2_code_free(code_);
    code_ = other.code_;
    groups_ = other.groups_;
    other.code_ = nullptr;
  }
  return *this;
}

int PcreRegex::group_number(const std::string& name) const {
  int number = pcre2_substring_number_from_name(code_, reinterpret_cast<PCRE2_SPTR>(name.c_str()));
  return number > 0 ? number : -1;
}

std::vector<std::vector<ByteSpan>> PcreRegex::find_all(std::string_view text) const {
  std::vector<std::vector<ByteSpan>> matches;
  for_each_match(text, [&](const ByteSpan* groups, std::size_t count) {
    matches.emplace_back(groups, groups + count);
  });
  return matches;
}

void PcreRegex::for_each_match(std::string_view text, const MatchVisitor& visit) const {
  MatchResources& shared = thread_resources();
  // A pattern with more groups than the shared match data holds gets its own.
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> own;
  pcre2_match_data* data = shared.data.get();
  if (groups_ > kSharedGroups) {
    own.reset(pcre2_match_data_create(groups_, nullptr));
    if (!own) throw std::bad_alloc();
    data = own.get();
  }
  std::vector<ByteSpan> groups(groups_);
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  PCRE2_SIZE position = 0;
  while (position <= text.size()) {
    // The caller checked the text once; PCRE2 would otherwise check it again
    // from `position` to the end on every call.
    int rc = pcre2_match(code_, subject, text.size(), position, PCRE2_NO_UTF_CHECK, data,
                         shared.context.get());
    if (rc == PCRE2_ERROR_NOMATCH) break;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT) {
      // No match here. The scan goes on after this word, not at the next
      // character, so a run of such starts is not searched again and again.
      position = after_this_word(text, position);
      continue;
    }
    if (rc < 0) throw std::runtime_error("pattern match failed: " + pcre_error_text(rc));
    const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
    for (std::uint32_t i = 0; i < groups_; ++i) {
      const bool set = i < static_cast<std::uint32_t>(rc) && vector[2 * i] != PCRE2_UNSET;
      groups[i] = set ? ByteSpan{vector[2 * i], vector[2 * i + 1]}
                      : ByteSpan{std::string_view::npos, std::string_view::npos};
    }
    const ByteSpan whole = groups[0];
    visit(groups.data(), groups.size());
    if (whole.end > whole.begin) {
      position = whole.end;
    } else {
      position = next_character(text, whole.end);  // an empty match
    }
  }
}

}  // namespace veskor::backend::detection
