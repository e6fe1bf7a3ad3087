// Minisign signatures checked with libsodium: the public key and signature
// texts, the key id rule, the prehashed ("ED", BLAKE2b-512) and legacy ("Ed")
// forms, and the global signature over the signature and trusted comment.
#include <sodium.h>

#include <cstdio>
#include <vector>

#include "velta/plugins/updater.hpp"

namespace velta {

namespace {

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

std::optional<std::vector<std::uint8_t>> from_base64(std::string_view text) {
  // Four base64 characters hold at most three bytes, and the extra three bytes allow for a padded
  // or partial last group.
  std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
  std::size_t len = 0;
  const char* end = nullptr;
  // Decoding must consume the whole text, so trailing characters or whitespace make the input
  // invalid.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(len);
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // A final newline adds no empty last line, so "a\nb\n" gives the two lines "a" and "b".
  while (!text.empty()) {
    auto nl = text.find('\n');
    auto line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// The file text itself, or the file text the base64 holds.
std::optional<std::string> file_text(std::string_view given) {
  if (given.starts_with(kUntrusted)) return std::string(given);
  auto decoded = from_base64(given);
  if (!decoded) return std::nullopt;
  std::string text(decoded->begin(), decoded->end());
  // Base64 that decodes to something other than a minisign file is refused rather than being used
  // as key or signature data.
  if (!text.starts_with(kUntrusted)) return std::nullopt;
  return text;
}

std::string key_id_text(const std::uint8_t* id) {
  char out[17];
  // The eight key id bytes are printed in reverse order as uppercase hex, two characters each.
  // Each snprintf writes a terminating zero, which the seventeenth byte holds.
  for (int i = 0; i < 8; ++i) std::snprintf(out + 2 * i, 3, "%02X", id[7 - i]);
  return std::string(out, 16);
}

}  // namespace

std::variant<MinisignVerifier, std::string> MinisignVerifier::parse(const MinisignInput& input) {
  if (sodium_init() < 0) return std::string("the signature library could not be initialised");
  // Public key: the key file (or its base64), or its bare key line.
  std::string key_line(input.pubkey);
  if (auto text = file_text(input.pubkey)) {
    auto lines = lines_of(*text);
    if (lines.size() < 2) return std::string("the configured public key is not a minisign public key");
    // In a key file, the second line is the base64 key line.
    key_line = std::string(lines[1]);
  }
  auto key = from_base64(key_line);
  // A 42-byte key is laid out as the two bytes "Ed", an 8-byte key id and a 32-byte Ed25519 public
  // key.
  if (!key || key->size() != 42 || (*key)[0] != 'E' || (*key)[1] != 'd')
    return std::string("the configured public key is not a minisign public key");

  auto sig_text = file_text(input.signature);
  if (!sig_text) return std::string("the update signature is not a minisign signature");
  auto lines = lines_of(*sig_text);
  // The signature file lines are the untrusted comment, the base64 signature, the trusted comment
  // and the base64 global signature, in that order.
  if (lines.size() < 4 || !lines[2].starts_with(kTrusted))
    return std::string("the update signature is not a minisign signature");
  auto sig = from_base64(lines[1]);
  auto global = from_base64(lines[3]);
  // A 74-byte signature holds a 2-byte algorithm, the 8-byte key id and a 64-byte Ed25519
  // signature. The global signature is a bare 64-byte signature.
  if (!sig || sig->size() != 74 || !global || global->size() != 64)
    return std::string("the update signature is not a minisign signature");

  MinisignVerifier v;
  if ((*sig)[0] == 'E' && (*sig)[1] == 'D') v.prehashed_ = true;
  else if ((*sig)[0] == 'E' && (*sig)[1] == 'd') v.prehashed_ = false;
  else return std::string("the update signature uses an unsupported algorithm");
  // The key ids at bytes 2 to 9 must match, compared with sodium_memcmp, before any cryptographic
  // check is made.
  if (sodium_memcmp(sig->data() + 2, key->data() + 2, 8) != 0)
    return "the update signature was made with another key (key id " + key_id_text(sig->data() + 2) +
           ", expected " + key_id_text(key->data() + 2) + ")";
  // Skips the 2-byte algorithm and the 8-byte key id, keeping the 32 key bytes and the 64
  // signature bytes.
  std::copy(key->begin() + 10, key->end(), v.public_key_.begin());
  std::copy(sig->begin() + 10, sig->end(), v.signature_.begin());
  std::copy(global->begin(), global->end(), v.global_signature_.begin());
  v.trusted_comment_ = std::string(lines[2].substr(kTrusted.size()));
  return v;
}

std::optional<std::string> MinisignVerifier::verify(std::span<const std::uint8_t> package,
                                                    std::span<const std::uint8_t> package_hash) const {
  int rc;
  if (prehashed_) {
    // In the prehashed form, the signed message is the 64-byte BLAKE2b-512 digest of the package,
    // not the package itself.
    if (package_hash.size() != crypto_generichash_BYTES_MAX) return std::string("the package hash is missing");
    rc = crypto_sign_verify_detached(signature_.data(), package_hash.data(), package_hash.size(), public_key_.data());
  } else {
    rc = crypto_sign_verify_detached(signature_.data(), package.data(), package.size(), public_key_.data());
  }
  if (rc != 0) return std::string("the package signature does not verify");
  return verify_trusted_comment();
}

std::optional<std::string> MinisignVerifier::verify_trusted_comment() const {
  // The global signature covers the 64 signature bytes followed by the trusted comment text
  // without its prefix.
  std::vector<std::uint8_t> global_message(signature_.begin(), signature_.end());
  global_message.insert(global_message.end(), trusted_comment_.begin(), trusted_comment_.end());
  if (crypto_sign_verify_detached(global_signature_.data(), global_message.data(), global_message.size(),
                                  public_key_.data()) != 0)
    return std::string("the signature's trusted comment does not verify");
  return std::nullopt;
}

std::optional<std::string> verify_minisign(std::string_view pubkey, std::string_view signature,
                                           std::span<const std::uint8_t> package) {
  auto parsed = MinisignVerifier::parse({pubkey, signature});
  if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  const auto& verifier = std::get<MinisignVerifier>(parsed);
  // For the legacy form the hash stays zeroed, and verify ignores it.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> hash{};
  if (verifier.prehashed())
    crypto_generichash(hash.data(), hash.size(), package.data(), package.size(), nullptr, 0);
  return verifier.verify(package, hash);
}

}  // namespace velta
