#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veskor::backend::crash {

inline constexpr const char* kReportSchema = "veskor-crash-report/2";
inline constexpr std::size_t kMaxFrames = 40;
inline constexpr std::size_t kMaxFileChars = 256;
inline constexpr std::size_t kMaxFunctionChars = 128;
inline constexpr std::size_t kMaxVersionChars = 32;

struct Frame {
  std::string file;
  std::uint64_t line = 0;
  std::string function;
};

// One crash report in the shared format: `app_version` (cut to 32
// characters), `arch`, `context`, `created_at` (UNIX seconds floored to a
// multiple of 60), `error_code`, `frames`, `os`, `schema`, `source`; keys in
// ascending byte order.
nlohmann::json build_report(std::string_view source, std::string_view error_code,
                            const std::vector<Frame>& frames, nlohmann::json context,
                            std::string_view app_version, std::int64_t now_secs);

// The frames of a report the web interface sends: an object whose only key
// is `frames`, a list of at most 40 objects with exactly `file` (text of at
// most 256 characters), `line` (a whole number from 0) and `function` (text of
// at most 128 characters). Anything else is refused with a message, so no
// other content can ride along.
std::variant<std::vector<Frame>, std::string> parse_frontend_report(const nlohmann::json& body);

// A report of the web interface with these frames.
nlohmann::json frontend_report(const std::vector<Frame>& frames, std::string_view app_version,
                               std::int64_t now_secs);

// One complete example report per source (`backend`, `host`, `frontend`),
// built by the same code as real reports.
nlohmann::json sample_reports(std::string_view app_version, std::int64_t now_secs);

}  // namespace veskor::backend::crash
