// parse_command_body against a whole parse of the same text: the same
// validity, and the same arguments once the strings kept in the body are put
// back into the tree.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "velta/command_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const nlohmann::json whole = text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text, nullptr, false);
  velta::CommandBody body = velta::parse_command_body(text, 4);
  if (body.valid == whole.is_discarded()) std::abort();
  if (!body.valid) return 0;
  for (const auto& [key, span] : body.strings.spans) {
    auto kept = body.strings.find(key);
    if (!kept || !body.args.is_object() || !body.args.contains(key) || body.args[key] != "") std::abort();
    body.args[key] = std::string(*kept);
  }
  if (body.args != whole) std::abort();
  return 0;
}
