// Feeds arbitrary text to the reader of a backed-up storage key (the restore
// dialog's text) and checks that whatever it takes is canonical base64 of a
// key: the text without its surrounding blanks is exactly the key written
// back, so no byte outside the alphabet is ever read as another one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "security/storage_key.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto key = veskor::backend::security::StorageKey::from_base64(text);
  if (!key) return 0;
  std::string_view trimmed(text);
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!trimmed.empty() && blank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && blank(trimmed.back())) trimmed.remove_suffix(1);
  if (key->to_base64() != trimmed) std::abort();
  return 0;
}
