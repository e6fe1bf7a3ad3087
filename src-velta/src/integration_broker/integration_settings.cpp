/*
 * Reads and stores the integration's on/off setting in the desktop secret store through libsecret.
 * Parsing runs the JSON parser in event mode with a reader that tracks nesting depth and the
 * top-level shape. It checks only the values directly inside the top-level object or array, so
 * duplicate keys and wrong types are caught. The first error recorded wins and stops the parse.
 * Reading treats anything but a valid true as off. Saving writes one of two fixed texts under the
 * same service and account attributes.
 */
#include "integration_broker/integration_settings.hpp"

#include <libsecret/secret.h>

#include <cstddef>
#include <nlohmann/json.hpp>

namespace veskor {
namespace {

using Json = nlohmann::json;

// Walks the parser's events and keeps only what the setting needs, so a
// repeated "enabled" is seen (a parsed document would keep one of them).
class SettingsReader final : public nlohmann::json_sax<Json> {
 public:
  // A recorded error wins over the generic text. finish(false) from the byte-order-mark check ends
  // with "invalid integration settings". For example, `[true]` sets enabled_ and yields settings
  // that are on.
  ParsedIntegrationSettings finish(bool parsed) {
    ParsedIntegrationSettings result;
    if (parsed && error_.empty() && enabled_) {
      result.settings = IntegrationSettings{*enabled_};
    } else {
      result.error = error_.empty() ? "invalid integration settings" : error_;
    }
    return result;
  }

  bool null() override { return scalar(std::nullopt); }
  bool boolean(bool value) override { return scalar(value); }
  bool number_integer(number_integer_t) override { return scalar(std::nullopt); }
  bool number_unsigned(number_unsigned_t) override { return scalar(std::nullopt); }
  bool number_float(number_float_t, const string_t&) override { return scalar(std::nullopt); }
  bool string(string_t&) override { return scalar(std::nullopt); }
  bool binary(binary_t&) override { return scalar(std::nullopt); }

  bool start_object(std::size_t) override { return open(Shape::Object); }
  bool start_array(std::size_t) override { return open(Shape::Array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    // Depth is 1 only for members of the top-level object. Keys of nested objects, including
    // objects inside a top-level array, and keys with other names are ignored.
    if (depth_ != 1 || name != "enabled") return true;
    if (enabled_key_seen_) return fail("duplicate field `enabled`");
    enabled_key_seen_ = true;
    awaiting_enabled_ = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    return fail(std::string("not valid JSON: ") + error.what());
  }

 private:
  enum class Shape { None, Object, Array };

  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  // A value directly inside the top-level object or array (`boolean` is set
  // only for a boolean); deeper values belong to ignored members.
  bool top_level_value(std::optional<bool> boolean) {
    if (shape_ == Shape::Object) {
      if (!awaiting_enabled_) return true;
      awaiting_enabled_ = false;
      if (!boolean) return fail("invalid type for `enabled`: expected a boolean");
      enabled_ = *boolean;
      return true;
    }
    // Example: `[true, false]` fails at the second element, when the count reaches 2.
    if (++array_elements_ > 1) return fail("invalid length: expected an array of one boolean");
    if (!boolean) return fail("invalid type: expected a boolean in the array");
    enabled_ = *boolean;
    return true;
  }

  bool scalar(std::optional<bool> boolean) {
    if (depth_ == 0) return fail("invalid type: expected an object or an array");
    if (depth_ == 1) return top_level_value(boolean);
    return true;
  }

  bool open(Shape shape) {
    if (depth_ == 0) {
      shape_ = shape;
    } else if (depth_ == 1 && !top_level_value(std::nullopt)) {
      return false;
    }
    ++depth_;
    return true;
  }

  bool close() {
    if (--depth_ != 0) return true;
    // The completeness checks run only when the outermost value closes: `{}` fails for the missing
    // key and `[]` fails for its length.
    if (shape_ == Shape::Object && !enabled_key_seen_) return fail("missing field `enabled`");
    if (shape_ == Shape::Array && array_elements_ == 0) {
      return fail("invalid length 0: expected an array of one boolean");
    }
    return true;
  }

  int depth_ = 0;
  Shape shape_ = Shape::None;
  bool enabled_key_seen_ = false;
  bool awaiting_enabled_ = false;
  std::size_t array_elements_ = 0;
  std::optional<bool> enabled_;
  std::string error_;
};

// Entries are found by their "service" and "account" attributes alone.
const SecretSchema kCredentialSchema = {
    "org.freedesktop.Secret.Generic",
    SECRET_SCHEMA_DONT_MATCH_NAME,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

ParsedIntegrationSettings parse_integration_settings(std::string_view text) {
  SettingsReader reader;
  // The parser would silently skip a byte-order mark, which is not JSON.
  if (text.starts_with("\xEF\xBB\xBF")) return reader.finish(false);
  const bool parsed = Json::sax_parse(text, &reader, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  return reader.finish(parsed);
}

bool read_integration_setting() {
  GError* error = nullptr;
  // The attribute list ends with nullptr. A lookup error is freed and otherwise ignored, because
  // the function answers only on or off.
  gchar* secret = secret_password_lookup_sync(&kCredentialSchema, nullptr, &error, "service",
                                              kIntegrationSettingsService, "account",
                                              kIntegrationSettingsAccount, nullptr);
  if (error != nullptr) g_error_free(error);
  if (secret == nullptr) return false;
  const ParsedIntegrationSettings parsed = parse_integration_settings(secret);
  // The secret is freed only after parsing, since the parse reads straight from its text.
  secret_password_free(secret);
  // `parsed` converts to false when settings is empty, so the dereference runs only on success.
  return parsed && parsed.settings->enabled;
}

std::optional<std::string> save_integration_settings(bool enabled) {
  GError* error = nullptr;
  const bool stored = secret_password_store_sync(
      &kCredentialSchema, SECRET_COLLECTION_DEFAULT, "Veskor integration settings",
      enabled ? "{\"enabled\":true}" : "{\"enabled\":false}", nullptr, &error, "service",
      kIntegrationSettingsService, "account", kIntegrationSettingsAccount, nullptr);
  if (stored && error == nullptr) return std::nullopt;
  // A failure that comes without a GError, or without its message, is given a fixed text.
  std::string message = error != nullptr && error->message != nullptr ? error->message : "the entry was not stored";
  if (error != nullptr) g_error_free(error);
  return "OS credential store error: " + message;
}

}  // namespace veskor
