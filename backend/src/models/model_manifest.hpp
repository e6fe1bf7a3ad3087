#pragma once

// The list of model files to download: where each is fetched from, its size
// and its SHA-256. It comes from the JSON file named by the environment
// variable VESKOR_MODEL_MANIFEST, else from the build's default; without one
// there is nothing to download.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::models {

struct ModelEntry {
  std::string name;        // also the file name in the models folder
  std::string model_type;  // "ner_flair_de", "slm", "ocr", ...
  std::string url;         // http or https
  std::uint64_t size_bytes = 0;
  std::string sha256;      // 64 lower-case hex digits
};

// Reads a manifest: {"models": [{"name", "model_type", "url", "size",
// "sha256"}]}. Nothing when the text is not such a manifest (a bad name, a
// non-http address, a missing size or checksum).
std::optional<std::vector<ModelEntry>> parse_manifest(std::string_view json_text);

// The manifest in force: VESKOR_MODEL_MANIFEST, else the build default. A
// manifest that cannot be read gives no models and a log line.
std::vector<ModelEntry> load_manifest();

// Where the downloaded model files live.
std::filesystem::path models_dir(const std::filesystem::path& data_dir);

// Whether the model's file is in place with its full size.
bool model_present(const std::filesystem::path& dir, const ModelEntry& model);

}  // namespace veskor::backend::models
