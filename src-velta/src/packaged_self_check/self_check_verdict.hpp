// Judging the backend's engine self-check: its verdict must be a strict pass
// over the four expected engines.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace veskor {

enum class SelfCheckFailure { Spawn, Wait, Timeout, Nonzero, Output, Malformed };

// "spawn", "wait", "timeout", "nonzero", "output", "malformed".
std::string_view self_check_failure_text(SelfCheckFailure failure);

inline constexpr std::array<std::string_view, 4> kExpectedEngines = {"ner", "ner-r", "slm", "ocr"};

// The summary of a pass: the verdict rebuilt from the expected engines as
// compact JSON with ascending keys.
std::string self_check_summary();

// Judges what an ended check process left: its whole standard output and its
// wait status. Unreadable (not UTF-8) output wins over a bad exit status.
std::variant<std::string, SelfCheckFailure> judge_self_check(std::string_view output, int wait_status);

// Judges the verdict text alone (trimmed, exactly one JSON value).
std::optional<SelfCheckFailure> judge_self_check_verdict(std::string_view output);

}  // namespace veskor
