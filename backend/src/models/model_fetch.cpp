// Downloading a model file with libcurl and checking it with libsodium.
#include "models/model_fetch.hpp"

#include <curl/curl.h>
#include <sodium.h>

#include <cstdio>
#include <memory>
#include <system_error>

#include "util/random_id.hpp"

namespace veskor::backend::models {
namespace {

// The state of one download, passed to on_data through CURLOPT_WRITEDATA; the hash covers exactly
// the bytes written to the file.
struct Transfer {
  std::FILE* file = nullptr;
  crypto_hash_sha256_state hash;
  std::uint64_t received = 0;
  std::uint64_t expected = 0;
  const FetchProgress* progress = nullptr;
  // too_long and cancelled tell fetch_model why the transfer stopped, since a short return from
  // on_data makes curl_easy_perform fail with a write error in both cases.
  bool too_long = false;
  bool cancelled = false;
};

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* context) {
  auto& t = *static_cast<Transfer*>(context);
  const std::size_t bytes = size * count;
  // Checked before writing, so the part file never grows past the expected size: with 100 expected
  // and 90 received, a 20-byte chunk stops here.
  if (t.received + bytes > t.expected) {
    t.too_long = true;
    return 0;  // stops the transfer
  }
  // A short write also returns 0, leaving both flags false, so it surfaces as the curl error.
  if (std::fwrite(data, 1, bytes, t.file) != bytes) return 0;
  crypto_hash_sha256_update(&t.hash, reinterpret_cast<const unsigned char*>(data), bytes);
  t.received += bytes;
  // An empty progress function is skipped; cancelling is checked after the chunk is written and
  // hashed.
  if (*t.progress && !(*t.progress)(t.received, t.expected)) {
    t.cancelled = true;
    return 0;
  }
  return bytes;
}

std::string hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex writes a closing NUL, so one extra byte is reserved and then dropped; the
  // digits come out in lower case, as the manifest requires.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

// Removes the hidden file unless it was moved into place.
struct PartFile {
  // The path is removed on every exit; after a successful rename nothing is left there, and the
  // failed remove is absorbed by ec.
  std::filesystem::path path;
  ~PartFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
};

}  // namespace

std::optional<std::string> fetch_model(const ModelEntry& model, const std::filesystem::path& dir,
                                       const FetchProgress& progress) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "The models folder could not be created.";
  // A leading dot hides the file and the random UUID keeps two downloads of the same model from
  // sharing one.
  PartFile part{dir / ("." + model.name + "." + util::random_uuid() + ".part")};
  Transfer transfer;
  transfer.expected = model.size_bytes;
  transfer.progress = &progress;
  crypto_hash_sha256_init(&transfer.hash);
  transfer.file = std::fopen(part.path.c_str(), "wb");
  if (!transfer.file) return "The model file could not be written.";

  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    std::fclose(transfer.file);
    return "The download could not be started.";
  }
  curl_easy_setopt(curl.get(), CURLOPT_URL, model.url.c_str());
  // Only http and https are fetched, and a redirect may lead only to https.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
  // An HTTP error status fails the transfer instead of writing the error page into the file.
  curl_easy_setopt(curl.get(), CURLOPT_FAILONERROR, 1L);
  // Keeps libcurl from using signals, for its timeouts among others.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
  // A connection that stalls below 1 KB/s for a minute is given up.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1024L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &transfer);
  const CURLcode code = curl_easy_perform(curl.get());
  // The file is closed before any check so it is flushed whatever the outcome; a failed close is
  // reported only after the transfer checks.
  const bool flushed = std::fclose(transfer.file) == 0;

  // Cancelled and too long are tested before the curl code because both also make
  // curl_easy_perform fail.
  if (transfer.cancelled) return "The download was cancelled.";
  if (transfer.too_long) return "The model file is larger than expected.";
  if (code != CURLE_OK) return std::string("The download failed: ") + curl_easy_strerror(code);
  if (!flushed) return "The model file could not be written.";
  if (transfer.received != model.size_bytes) return "The model file is shorter than expected.";
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&transfer.hash, digest);
  if (hex(digest, sizeof digest) != model.sha256) return "The model file does not match its checksum.";
  // The part file sits in the same folder, so the rename moves it into place in one step.
  std::filesystem::rename(part.path, dir / model.name, ec);
  if (ec) return "The model file could not be moved into place.";
  return std::nullopt;
}

}  // namespace veskor::backend::models
