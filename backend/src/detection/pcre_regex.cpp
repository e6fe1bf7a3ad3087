#define PCRE2_CODE_UNIT_WIDTH 8
#include "detection/pcre_regex.hpp"

#include <pcre2.h>

#include <cstdint>
#include <new>
#include <stdexcept>

#include "detection/text_steps.hpp"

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

}  // namespace

PcreRegex::PcreRegex(const std::string& expression, bool limited_starts) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const std::uint32_t options = PCRE2_UTF | PCRE2_UCP | (limited_starts ? PCRE2_USE_OFFSET_LIMIT : 0);
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), options, &error,
                        &offset, nullptr);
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

PcreRegex::Search PcreRegex::first_match(std::string_view text, std::size_t from, std::size_t last_start,
                                          ByteSpan* groups) const {
  MatchResources& shared = thread_resources();
  // A pattern with more groups than the shared match data holds gets its own.
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> own;
  pcre2_match_data* data = shared.data.get();
  if (groups_ > kSharedGroups) {
    own.reset(pcre2_match_data_create(groups_, nullptr));
    if (!own) throw std::bad_alloc();
    data = own.get();
  }
  const bool limited = last_start != std::string_view::npos;
  if (limited) pcre2_set_offset_limit(shared.context.get(), last_start);
  // The caller checked the text once; PCRE2 would otherwise check it again
  // from `from` to the end on every call.
  const int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from,
                             PCRE2_NO_UTF_CHECK, data, shared.context.get());
  if (limited) pcre2_set_offset_limit(shared.context.get(), PCRE2_UNSET);
  if (rc == PCRE2_ERROR_NOMATCH) return Search::none;
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT) {
    return Search::too_costly;
  }
  if (rc < 0) throw std::runtime_error("pattern match failed: " + pcre_error_text(rc));
  const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(data);
  for (std::uint32_t i = 0; i < groups_; ++i) {
    const bool set = i < static_cast<std::uint32_t>(rc) && vector[2 * i] != PCRE2_UNSET;
    groups[i] = set ? ByteSpan{vector[2 * i], vector[2 * i + 1]}
                    : ByteSpan{std::string_view::npos, std::string_view::npos};
  }
  return Search::found;
}

void PcreRegex::for_each_match(std::string_view text, const MatchVisitor& visit) const {
  std::vector<ByteSpan> groups(groups_);
  std::size_t position = 0;
  while (position <= text.size()) {
    const Search found = first_match(text, position, std::string_view::npos, groups.data());
    if (found == Search::none) break;
    if (found == Search::too_costly) {
      // No match here. The scan goes on after this word, not at the next
      // character, so a run of such starts is not searched again and again.
      position = after_this_word(text, position);
      continue;
    }
    const ByteSpan whole = groups[0];
    visit(groups.data(), groups.size());
    // After an empty match the scan goes on at the next character.
    position = whole.end > whole.begin ? whole.end : next_character(text, whole.end);
  }
}

}  // namespace veskor::backend::detection
