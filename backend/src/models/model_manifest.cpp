// Reading the model manifest.
#include "models/model_manifest.hpp"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "log.hpp"

#ifndef VESKOR_MODEL_MANIFEST_DEFAULT
// An empty default means no manifest unless the environment names one.
#define VESKOR_MODEL_MANIFEST_DEFAULT ""
#endif

namespace veskor::backend::models {
namespace {

// A name is used as a file name: letters, digits, dot, dash and underscore,
// not starting with a dot.
bool safe_name(std::string_view name) {
  // Names of up to 100 characters; the ban on a leading dot also rules out "." and "..".
  if (name.empty() || name.size() > 100 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// Exactly 64 lower-case hex digits; upper-case digits are rejected because fetch_model compares
// against lower-case text.
bool hex_digest(std::string_view text) {
  if (text.size() != 64) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<ModelEntry>> parse_manifest(std::string_view json_text) {
  // Parsing without exceptions: text that is not JSON gives a discarded value, which is not an
  // object and so yields nullopt.
  const nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, false);
  if (!doc.is_object() || !doc.contains("models") || !doc["models"].is_array()) return std::nullopt;
  std::vector<ModelEntry> out;
  for (const nlohmann::json& item : doc["models"]) {
    // One bad entry rejects the whole manifest, not just that entry.
    if (!item.is_object()) return std::nullopt;
    ModelEntry entry;
    const auto text = [&](const char* key, std::string& into) {
      if (!item.contains(key) || !item[key].is_string()) return false;
      into = item[key].get<std::string>();
      return true;
    };
    if (!text("name", entry.name) || !text("url", entry.url) || !text("sha256", entry.sha256)) return std::nullopt;
    // model_type is optional; when it is missing or not a string it becomes "other".
    if (!text("model_type", entry.model_type)) entry.model_type = "other";
    // Negative or fractional sizes such as -1 or 1.5 are not unsigned numbers and reject the
    // manifest.
    if (!item.contains("size") || !item["size"].is_number_unsigned()) return std::nullopt;
    entry.size_bytes = item["size"].get<std::uint64_t>();
    if (!safe_name(entry.name) || !hex_digest(entry.sha256)) return std::nullopt;
    if (!entry.url.starts_with("http://") && !entry.url.starts_with("https://")) return std::nullopt;
    // A repeated name rejects the manifest, since the name is the file name.
    for (const ModelEntry& earlier : out) {
      if (earlier.name == entry.name) return std::nullopt;
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<ModelEntry> load_manifest() {
  const char* from_env = std::getenv("VESKOR_MODEL_MANIFEST");
  // An empty environment value falls back to the build default.
  const std::string path = from_env && *from_env ? from_env : VESKOR_MODEL_MANIFEST_DEFAULT;
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A file that failed to open or read leaves `in` false, which counts as unreadable just like bad
  // JSON.
  auto manifest = in ? parse_manifest(text.str()) : std::nullopt;
  if (!manifest) {
    log_line("model manifest " + path + " could not be read; no models are offered");
    return {};
  }
  return std::move(*manifest);
}

std::filesystem::path models_dir(const std::filesystem::path& data_dir) { return data_dir / "models"; }

// Only the size is compared, not the checksum, so any file of the right length counts as present.
bool model_present(const std::filesystem::path& dir, const ModelEntry& model) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(dir / model.name, ec);
  return !ec && size == model.size_bytes;
}

}  // namespace veskor::backend::models
