/*
 * Compares the launch secrets a request carries with the configured ones, and sorts request paths
 * into API and public API paths. secrets_equal hashes both sides into digests of one fixed size,
 * so the comparison never depends on the input lengths, and admits applies it to both values.
 */
#include "server/auth.hpp"

#include <sodium.h>

#include <stdexcept>

namespace veskor::backend {
namespace {

using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

Digest digest_of(std::string_view text) {
  Digest out{};
  // Unkeyed BLAKE2b: strings of any two lengths still give equal-size digests.
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                     text.size(), nullptr, 0);
  return out;
}

}  // namespace

bool secrets_equal(std::string_view expected, std::string_view provided) {
  const Digest a = digest_of(expected);
  const Digest b = digest_of(provided);
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

ApiCredentials::ApiCredentials(std::string api_token, std::string launch_id)
    : api_token_(std::move(api_token)), launch_id_(std::move(launch_id)) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

bool ApiCredentials::admits(const std::optional<std::string>& token,
                            const std::optional<std::string>& launch_id) const {
  // Checked first, so an empty configured value cannot be matched by an empty header.
  if (api_token_.empty() || launch_id_.empty()) return false;
  if (!token || !launch_id) return false;
  // Evaluate both comparisons so the answer time does not tell which one failed.
  const bool token_ok = secrets_equal(api_token_, *token);
  const bool launch_ok = secrets_equal(launch_id_, *launch_id);
  return token_ok && launch_ok;
}

// "/api" and "/api/x" match, but "/apix" does not.
bool is_api_path(std::string_view path) { return path == "/api" || path.starts_with("/api/"); }

bool is_public_api_path(std::string_view path) { return path == "/api/health"; }

}  // namespace veskor::backend
