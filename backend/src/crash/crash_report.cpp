/*
 * Builds crash reports in one shared JSON shape and checks the frame list the web interface sends.
 * parse_frontend_report accepts only the exact keys and limits from the header, and stops at the
 * first bad frame with a message. build_report assembles a report from frames that are already
 * valid, cutting the version text and rounding the time down to a whole minute. frontend_report
 * and sample_reports both go through build_report, so sample reports match real ones.
 */
#include "crash/crash_report.hpp"

#include "util/utf8.hpp"

namespace veskor::backend::crash {
namespace {

using Json = nlohmann::json;

// The first `n` characters of valid UTF-8 text.
std::string first_chars(std::string_view text, std::size_t n) {
  // Only lead bytes are counted (a continuation byte is 10xxxxxx). The cut is made at the lead
  // byte of character n+1: for "héllo" with n 2, the loop stops at the 'l', giving "hé".
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == n) {
      return std::string(text.substr(0, i));
    }
  }
  return std::string(text);
}

std::variant<Frame, std::string> parse_frame(const Json& item, std::size_t index) {
  const std::string where = "frame " + std::to_string(index);
  if (!item.is_object()) return where + " is not an object";
  // Any key besides the three is refused, so no extra field reaches the report.
  for (const auto& [key, _] : item.items()) {
    if (key != "file" && key != "line" && key != "function")
      return where + " has an unknown key `" + key + "`";
  }
  const auto file = item.find("file");
  const auto line = item.find("line");
  const auto function = item.find("function");
  if (file == item.end() || !file->is_string()) return where + " needs `file` as text";
  if (function == item.end() || !function->is_string()) return where + " needs `function` as text";
  // A value stored as unsigned is accepted without the signed check. A signed value must be at
  // least 0, so -1 is refused while 5 passes; floats and text are refused by is_number_integer.
  const bool whole_from_zero = line != item.end() && line->is_number_integer() &&
                               (line->is_number_unsigned() || line->get<std::int64_t>() >= 0);
  if (!whole_from_zero) return where + " needs `line` as a whole number from 0";
  // get<std::uint64_t> is safe here because the checks above ruled out negative numbers.
  Frame frame{file->get<std::string>(), line->get<std::uint64_t>(), function->get<std::string>()};
  // The limits count UTF-8 characters, not bytes, so 256 two-byte characters are still accepted.
  if (util::utf8_length(frame.file) > kMaxFileChars)
    return where + ": `file` is longer than 256 characters";
  if (util::utf8_length(frame.function) > kMaxFunctionChars) {
    return where + ": `function` is longer than 128 characters";
  }
  return frame;
}

}  // namespace

Json build_report(std::string_view source, std::string_view error_code,
                  const std::vector<Frame>& frames, Json context, std::string_view app_version,
                  std::int64_t now_secs) {
  // Each frame object is sorted by key too, giving file, function, line.
  Json frame_list = Json::array();
  for (const Frame& frame : frames) {
    frame_list.push_back(
        {{"file", frame.file}, {"function", frame.function}, {"line", frame.line}});
  }
  // nlohmann::json keeps object keys sorted, which gives the byte order.
  return {{"app_version", first_chars(app_version, kMaxVersionChars)},
          {"arch", "x86_64"},
          {"context", std::move(context)},
          {"created_at", now_secs - now_secs % 60},
          {"error_code", std::string(error_code)},
          {"frames", std::move(frame_list)},
          {"os", "linux"},
          {"schema", kReportSchema},
          {"source", std::string(source)}};
}

std::variant<std::vector<Frame>, std::string> parse_frontend_report(const Json& body) {
  if (!body.is_object()) return std::string("the report must be a JSON object");
  for (const auto& [key, _] : body.items()) {
    if (key != "frames") return "the report has an unknown key `" + key + "`";
  }
  const auto frames = body.find("frames");
  if (frames == body.end() || !frames->is_array())
    return std::string("the report needs `frames` as a list");
  // The count is checked before any frame is parsed, so a list of 41 frames is refused whatever
  // its contents.
  if (frames->size() > kMaxFrames) return std::string("the report has more than 40 frames");
  std::vector<Frame> parsed;
  for (std::size_t i = 0; i < frames->size(); ++i) {
    auto frame = parse_frame((*frames)[i], i);
    // The first bad frame ends the parse; its message carries the frame's index.
    if (auto* error = std::get_if<std::string>(&frame)) return *error;
    parsed.push_back(std::move(std::get<Frame>(frame)));
  }
  return parsed;
}

Json frontend_report(const std::vector<Frame>& frames, std::string_view app_version,
                     std::int64_t now_secs) {
  // Web interface reports carry an empty context object.
  return build_report("frontend", "frontend_error", frames, Json::object(), app_version, now_secs);
}

Json sample_reports(std::string_view app_version, std::int64_t now_secs) {
  // The fixed frames and contexts stand in for real traces, so every source shows a complete
  // report.
  return {
      {"backend", build_report("backend", "backend_exception",
                               {{"backend/src/api/projects.cpp", 87, "handle_request"}},
                               {{"thread", "http-worker"}}, app_version, now_secs)},
      {"host", build_report("host", "host_panic", {{"src/lib/startup.cpp", 142, "panic"}},
                            {{"thread", "main"}}, app_version, now_secs)},
      {"frontend",
       frontend_report({{"assets/index.js", 1, "renderWorkspace"}}, app_version, now_secs)},
  };
}

}  // namespace veskor::backend::crash
