#pragma once
// Decoding a command's page arguments, in the order a command declares them.
// Errors name the key and the command:
//   invalid args `key` for command `name`: <detail>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/outcome.hpp"
#include "velta/app.hpp"
#include "velta/invoke.hpp"

namespace veskor {

// A decoded parameter is an Outcome: the value, or the error that answers the call.
template <class T>
using Decoded = Outcome<T>;

inline constexpr const char* kNotAWebviewWindow = "current webview is not a WebviewWindow";

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail);

// The JSON reader's description of a value of the wrong type, such as
// `invalid type: string "pdf", expected a sequence`.
std::string type_mismatch(const nlohmann::json& actual, std::string_view expected);

// The calling window's label: the channel names the web view window a call
// came from, and a call from anything else fails with kNotAWebviewWindow.
Decoded<std::string> calling_window(const velta::Invoke& call);

std::string state_not_managed(std::string_view name, std::string_view command);

// A managed state object by its type, as the command's parameter `name`.
template <class T>
Decoded<std::shared_ptr<T>> managed_state(const velta::AppHandle& app, const velta::Invoke& call,
                                        std::string_view name) {
  Decoded<std::shared_ptr<T>> out;
  if (auto state = app.try_state<T>()) out.value = std::move(state);
  else out.error = state_not_managed(name, call.command);
  return out;
}

// Answers a decoding failure: true when `decoded` holds an error, which then
// rejects the call. Every handler's prologue runs its parameters through it.
template <class T>
bool failed(velta::Invoke& call, const Decoded<T>& decoded) {
  if (decoded) return false;
  call.responder.reject(decoded.error);
  return true;
}

Decoded<std::string> string_arg(const velta::Invoke& call, std::string_view key);
// The string in place: in the request body for a long one, else in the
// call's arguments; valid while the call lives.
Decoded<std::string_view> string_view_arg(const velta::Invoke& call, std::string_view key);
// Absent or null give an empty value; anything else must be a boolean.
Decoded<std::optional<bool>> optional_bool_arg(const velta::Invoke& call, std::string_view key);
Decoded<bool> bool_arg(const velta::Invoke& call, std::string_view key);
Decoded<std::vector<std::string>> string_list_arg(const velta::Invoke& call, std::string_view key);
// Absent or null give an empty value; anything else must be a string.
Decoded<std::optional<std::string>> optional_string_arg(const velta::Invoke& call, std::string_view key);

}  // namespace veskor
