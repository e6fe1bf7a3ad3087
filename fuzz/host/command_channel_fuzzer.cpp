// A command channel message as a page can shape it: the request path, the
// caller's headers and the JSON body, then the host's decoding of every kind
// of argument from that body. Nothing may fail unsafely; the decoded
// arguments agree with the body.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base64/canonical_base64.hpp"
#include "lib/command_args.hpp"
#include "velta/ipc_caller.hpp"

namespace {

// The next line of the input, or the rest when no line feed is left.
std::string_view take_line(std::string_view& text) {
  const std::size_t end = text.find('\n');
  const std::string_view line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return line;
}

void require(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string_view path = take_line(text);
  const std::string_view origin = take_line(text);
  const std::string_view page = take_line(text);

  const auto command = velta::command_from_path(path);
  velta::CallerCheck check;
  check.known_window = true;
  check.page_url = std::string(page);
  check.origin = std::string(origin);
  check.invoke_header = true;
  check.method = "POST";
  (void)velta::refuse_caller(check);
  (void)velta::origin_tuple(origin);

  velta::Invoke call;
  call.command = command.value_or("fuzz");
  call.page_url = std::string(page);
  call.window_label = "main";
  if (!text.empty()) {
    call.args = nlohmann::json::parse(text, nullptr, false);
    if (call.args.is_discarded()) return 0;
  }
  const bool object = call.args.is_object();
  for (const auto* key : {"path", "text", "extensions", "enabled", "language", "contentsBase64"}) {
    const auto found = object ? call.args.find(key) : call.args.end();
    const bool present = object && found != call.args.end();
    const auto string = veskor::string_arg(call, key);
    require(bool(string) == (present && found->is_string()));
    require(bool(string) || string.error.find(key) != std::string::npos);
    (void)veskor::bool_arg(call, key);
    (void)veskor::string_list_arg(call, key);
    const auto optional = veskor::optional_string_arg(call, key);
    require(bool(optional) == (!present || found->is_null() || found->is_string()));
    if (string) (void)veskor::is_canonical_base64(*string.value);
  }
  return 0;
}
