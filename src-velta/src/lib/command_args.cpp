/*
 * Decodes named arguments of a page command into Decoded results, each holding either the value or
 * the error message that rejects the call. Long strings are read from the request body first,
 * others from the JSON args object. Required readers go through find, which reports a missing key;
 * optional readers treat an absent or null key as an empty value. Each type error wraps a
 * type_mismatch detail in invalid_args, giving messages like: invalid args `k` for command `c`:
 * invalid type: integer `3`, expected a string.
 */
#include "lib/command_args.hpp"

namespace veskor {

namespace {

// Names a JSON value as the mismatch message shows it: scalars carry their dumped text, so "pdf"
// gives string "pdf" and 3 gives integer `3`, while arrays and objects give only sequence or map.
std::string describe(const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case nlohmann::json::value_t::number_integer: return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
    case nlohmann::json::value_t::number_float: return "floating point `" + v.dump() + "`";
    // Dumped compact, with invalid UTF-8 replaced instead of throwing, so building the message
    // cannot fail.
    case nlohmann::json::value_t::string: return "string " + v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    case nlohmann::json::value_t::array: return "sequence";
    case nlohmann::json::value_t::object: return "map";
    default: return "value";
  }
}

// The value under `key`, or the missing-key error.
const nlohmann::json* find(const velta::Invoke& call, std::string_view key, std::string& error) {
  // Args that are not an object, such as null or an array, have no keys, so every key reads as
  // missing.
  if (call.args.is_object()) {
    auto it = call.args.find(std::string(key));
    if (it != call.args.end()) return &*it;
  }
  error = invalid_args(key, call.command,
                       "command " + call.command + " missing required key " + std::string(key));
  return nullptr;
}

}  // namespace

std::string invalid_args(std::string_view key, std::string_view command, std::string_view detail) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(detail);
}

std::string type_mismatch(const nlohmann::json& actual, std::string_view expected) {
  return "invalid type: " + describe(actual) + ", expected " + std::string(expected);
}

Decoded<std::string> calling_window(const velta::Invoke& call) {
  Decoded<std::string> out;
  // An empty label means the call did not come from a web view window.
  if (call.window_label.empty()) out.error = kNotAWebviewWindow;
  else out.value = call.window_label;
  return out;
}

std::string state_not_managed(std::string_view name, std::string_view command) {
  return "state not managed for field `" + std::string(name) + "` on command `" + std::string(command) +
         "`. You must call `.manage()` before using this command";
}

Decoded<std::string_view> string_view_arg(const velta::Invoke& call, std::string_view key) {
  Decoded<std::string_view> out;
  // A string kept in the request body wins over a same-named key in args.
  if (auto kept = call.body_strings.find(key)) {
    out.value = *kept;
    return out;
  }
  auto* v = find(call, key, out.error);
  if (!v) return out;
  if (!v->is_string()) {
    out.error = invalid_args(key, call.command, type_mismatch(*v, "a string"));
    return out;
  }
  // Borrows the string stored in args through get_ref, so no copy is made here.
  out.value = std::string_view(v->get_ref<const std::string&>());
  return out;
}

Decoded<std::string> string_arg(const velta::Invoke& call, std::string_view key) {
  Decoded<std::string> out;
  auto view = string_view_arg(call, key);
  // Copied so that the result outlives the call.
  if (view) out.value = std::string(*view.value);
  else out.error = std::move(view.error);
  return out;
}

Decoded<std::optional<bool>> optional_bool_arg(const velta::Invoke& call, std::string_view key) {
  Decoded<std::optional<bool>> out;
  // Starts as an empty optional, so each early return below yields no value rather than an error.
  out.value = std::optional<bool>();
  if (!call.args.is_object()) return out;
  auto it = call.args.find(std::string(key));
  if (it == call.args.end() || it->is_null()) return out;
  if (!it->is_boolean()) {
    // Cleared so that only the error remains.
    out.value.reset();
    out.error = invalid_args(key, call.command, type_mismatch(*it, "a boolean"));
    return out;
  }
  out.value = std::optional<bool>(it->get<bool>());
  return out;
}

Decoded<bool> bool_arg(const velta::Invoke& call, std::string_view key) {
  Decoded<bool> out;
  auto* v = find(call, key, out.error);
  if (!v) return out;
  if (!v->is_boolean()) {
    out.error = invalid_args(key, call.command, type_mismatch(*v, "a boolean"));
    return out;
  }
  out.value = v->get<bool>();
  return out;
}

Decoded<std::vector<std::string>> string_list_arg(const velta::Invoke& call, std::string_view key) {
  Decoded<std::vector<std::string>> out;
  auto* v = find(call, key, out.error);
  if (!v) return out;
  if (!v->is_array()) {
    out.error = invalid_args(key, call.command, type_mismatch(*v, "a sequence"));
    return out;
  }
  std::vector<std::string> list;
  list.reserve(v->size());
  // The first non-string element fails the whole list and names that element's type; ["a", 2]
  // gives integer `2`, expected a string.
  for (const auto& item : *v) {
    if (!item.is_string()) {
      out.error = invalid_args(key, call.command, type_mismatch(item, "a string"));
      return out;
    }
    list.push_back(item.get<std::string>());
  }
  out.value = std::move(list);
  return out;
}

Decoded<std::optional<std::string>> optional_string_arg(const velta::Invoke& call, std::string_view key) {
  Decoded<std::optional<std::string>> out;
  if (auto kept = call.body_strings.find(key)) {
    out.value = std::optional<std::string>(std::string(*kept));
    return out;
  }
  // Unlike the required readers, args that are not an object mean the key is absent, not an error.
  if (!call.args.is_object()) {
    out.value = std::optional<std::string>();
    return out;
  }
  auto it = call.args.find(std::string(key));
  if (it == call.args.end() || it->is_null()) {
    out.value = std::optional<std::string>();
    return out;
  }
  if (!it->is_string()) {
    out.error = invalid_args(key, call.command, type_mismatch(*it, "a string"));
    return out;
  }
  out.value = it->get<std::string>();
  return out;
}

}  // namespace veskor
