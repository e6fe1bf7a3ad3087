// Fuzz target of the update path's readers of outside input: minisign
// signature texts (plain or base64) checked against a fixed key and the
// input itself, version manifests read into UpdateInfo, and signed comments
// held against an offered release (only the comment of that release fits).
#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/update/update_check.hpp"
#include "velta/plugins/updater.hpp"

namespace {
// A real minisign public key file, base64 (the key's secret is not needed).
constexpr const char* kPubkey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMTU0RDBDM0NEQjdGNDVBQQpSV1NxUlgvYlBBeE5GYkt3b3NlZnU3Mk01Q2Fidm5lelpYVUZYMkR0RUw5aVIzUnVid1o1OE1XaAo=";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 2) {
    const auto refused = velta::check_release_comment(text, "1.0.11", "1.0.10", "https://x.example/a/Veskor.AppImage");
    if (!refused != (text == "veskor 1.0.11 Veskor.AppImage")) __builtin_trap();
  } else if (data[0] & 1) {
    (void)velta::verify_minisign(kPubkey, text, {data, size});
  } else {
    (void)veskor::update_info_from_manifest(text, "de-DE");
    (void)veskor::update_info_from_manifest(text, std::nullopt);
  }
  return 0;
}
