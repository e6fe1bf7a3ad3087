// The model download against a local file server: files that arrive whole and
// match are moved into place; a wrong checksum, a short file, a server that
// stops mid-way or a reader that leaves leave no file behind.
#include <gtest/gtest.h>
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "models/model_manifest.hpp"
#include "support/documents_api.hpp"
#include "support/sse_client.hpp"
#include "support/temp_dir.hpp"

namespace veskor::backend::testing {
namespace {

// Hashes with libsodium's SHA-256 and writes 64 lower-case hex characters. The buffer holds 65 to
// leave room for the terminator.
std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// Deterministic bytes: seed + (i*31 % 251), since * and % bind left to right before +. For seed 7:
// i=1 gives 38, and i=9 gives 279%251=28, so 35.
std::string payload(std::size_t size, char seed) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(seed + i * 31 % 251);
  return out;
}

// Serves the model files on a loopback port.
class FileServer {
 public:
  // Routes cover a whole file, a file of half length, a 404, a response cut short and a slow one.
  // Each test fixture starts its own server.
  explicit FileServer(std::string full) : full_(std::move(full)) {
    server_.Get("/whole", [this](const httplib::Request&, httplib::Response& res) { res.set_content(full_, "application/octet-stream"); });
    server_.Get("/short", [this](const httplib::Request&, httplib::Response& res) {
      // Sends half the bytes with a matching length, so the transfer succeeds but the size and
      // checksum do not.
      res.set_content(full_.substr(0, full_.size() / 2), "application/octet-stream");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // Announces the whole length, sends half and drops the connection.
    server_.Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
      // The first call, at offset 0, writes half and returns true. The next call starts at that
      // offset and returns false, which aborts the response. For 300000 bytes, 300000 are
      // announced and 150000 are sent.
      res.set_content_provider(full_.size(), "application/octet-stream", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset >= full_.size() / 2) return false;
        sink.write(full_.data(), full_.size() / 2);
        return true;
      });
    });
    // Sends slowly, so a reader can leave in the middle.
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      ++slow_requests_;
      // Writes 1024 bytes every 20 ms. For 300000 bytes that is 293 chunks, about 5.9 s, which
      // leaves time to leave mid-way. Returning sink.write's result stops the provider once the
      // write fails.
      res.set_content_provider(full_.size(), "application/octet-stream", [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::size_t n = std::min<std::size_t>(1024, full_.size() - offset);
        return sink.write(full_.data() + offset, n);
      });
    });
    // Binds a free loopback port. The constructor then waits until the server is running, so no
    // test connects before it listens.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // stop makes listen_after_bind return, so the join that follows can finish.
  ~FileServer() {
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  // How many requests for the slow file arrived.
  int slow_requests() const { return slow_requests_.load(); }

 private:
  // Atomic because the server thread increments it while the test thread reads it.
  std::atomic<int> slow_requests_{0};
  std::string full_;
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// bytes_ is declared before files_ because files_ copies it on construction. 300000 bytes is what
// the status reports as total_download_mb 0.3.
class ModelsDownload : public DocumentsApi {
 protected:
  const std::string bytes_ = payload(300000, 7);
  FileServer files_{bytes_};
  TempDir manifest_dir_;
  std::filesystem::path dir_ = models::models_dir(services_.data_dir());

  // Each entry points at a file server path and declares the payload's size and checksum, unless
  // sha overrides the checksum. The manifest path is handed over through VESKOR_MODEL_MANIFEST,
  // and TearDown removes it.
  void use_manifest(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& sha = "") {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [name, path] : entries) {
      list.push_back({{"name", name}, {"model_type", "ner_gliner2"}, {"url", files_.url(path)}, {"size", bytes_.size()},
                      {"sha256", sha.empty() ? sha256_hex(bytes_) : sha}});
    }
    const auto file = manifest_dir_.path() / "manifest.json";
    std::ofstream(file) << nlohmann::json{{"models", list}}.dump();
    ::setenv("VESKOR_MODEL_MANIFEST", file.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("VESKOR_MODEL_MANIFEST"); }

  // Lists every entry, partial or temporary files included, so an empty result means nothing was
  // left behind. A missing directory yields an empty list.
  std::vector<std::string> files_in_dir() {
    std::vector<std::string> names;
    if (!std::filesystem::exists(dir_)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Only /whole with the true checksum lands. Sixty-four 'a' characters form a well-formed checksum
// that does not match. Each case removes the directory and rewrites the manifest, so cases do not
// see each other's files.
TEST_F(ModelsDownload, EachBrokenFileFailsAloneAndLeavesNothing) {
  const struct {
    std::string path;
    bool wrong_sum;
    bool lands;
  } cases[] = {
      {"/whole", false, true}, {"/whole", true, false}, {"/short", false, false}, {"/cut", false, false}, {"/missing", false, false},
  };
  for (const auto& c : cases) {
    std::filesystem::remove_all(dir_);
    use_manifest({{"model.bin", c.path}}, c.wrong_sum ? std::string(64, 'a') : "");
    const Json before = body_of(get("/api/models/status"), 200);
    EXPECT_EQ(before["models"]["model.bin"]["downloaded"], false);
    EXPECT_EQ(before["total_download_mb"], 0.3);

    httplib::Client client = server_.client();
    const StreamAnswer answer = stream_request(client, "POST", "/api/models/download", auth_);
    ASSERT_FALSE(answer.events.empty()) << c.path;
    // The stream always ends with complete, even on failure. A model_error event appears exactly
    // when the model failed.
    const auto& last = answer.events.back();
    EXPECT_EQ(last.event, "complete") << c.path;
    EXPECT_EQ(last.data["failed"], c.lands ? 0 : 1) << c.path;
    bool errored = false;
    for (const auto& e : answer.events) errored |= e.event == "model_error";
    EXPECT_EQ(errored, !c.lands) << c.path;
    EXPECT_EQ(files_in_dir(), c.lands ? std::vector<std::string>{"model.bin"} : std::vector<std::string>{}) << c.path;
    EXPECT_EQ(body_of(get("/api/models/status"), 200)["models"]["model.bin"]["downloaded"], c.lands) << c.path;
  }
}

// The cut middle entry fails without stopping a.bin and c.bin. The first event is a.bin's
// progress, with total_bytes taken from the payload size.
TEST_F(ModelsDownload, OneFailedModelDoesNotStopTheOthersAndPresentOnesAreSkipped) {
  use_manifest({{"a.bin", "/whole"}, {"b.bin", "/cut"}, {"c.bin", "/whole"}});
  httplib::Client client = server_.client();
  StreamAnswer answer = stream_request(client, "POST", "/api/models/download", auth_);
  EXPECT_EQ(answer.events.back().data["failed"], 1);
  EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"a.bin", "c.bin"}));
  const auto& first = answer.events.front();
  EXPECT_EQ(first.event, "model_progress");
  EXPECT_EQ(first.data["model_name"], "a.bin");
  EXPECT_EQ(first.data["total_bytes"], bytes_.size());

  // A second run fetches only what is missing.
  answer = stream_request(client, "POST", "/api/models/download", auth_);
  // On the second run a.bin and c.bin already exist, so every event naming a model names b.bin.
  for (const auto& e : answer.events) {
    if (e.data.contains("model_name")) {
      EXPECT_EQ(e.data["model_name"], "b.bin");
    }
  }
}

TEST_F(ModelsDownload, AReaderThatLeavesCancelsWithoutAPartialFile) {
  use_manifest({{"slow.bin", "/slow"}});
  httplib::Client client = server_.client();
  std::string received;
  httplib::Request req;
  req.method = "POST";
  req.path = "/api/models/download";
  req.headers = auth_;
  // Returning false once "model_progress" has arrived makes the client stop reading and drop the
  // connection mid-download.
  req.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
    received.append(data, size);
    return received.find("model_progress") == std::string::npos;  // leave after the first event
  };
  client.send(req);
  // The reader may leave before the download has begun: the partial file exists from before the
  // file server hears of the download until the download gives up, so its absence counts after that.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (files_.slow_requests() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Polls until the directory empties or the deadline passes. If it times out, the checks below
  // fail.
  while (!files_in_dir().empty() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Exactly one request shows that the download was not retried after the reader left.
  EXPECT_EQ(files_.slow_requests(), 1);
  EXPECT_EQ(files_in_dir(), std::vector<std::string>{});
}

// Entries without model_type are accepted, as the first case shows. The rejected entries are a
// parent-directory name, a dot-prefixed name, a file URL, a negative size, a checksum that is not
// 64 hex characters, and text that is not JSON.
TEST(ModelManifest, RefusesEntriesThatCouldEscapeOrCannotBeChecked) {
  const std::string sum(64, 'a');
  const auto manifest = [&](const std::string& name, const std::string& url, const nlohmann::json& size, const std::string& sha) {
    return nlohmann::json{{"models", {{{"name", name}, {"url", url}, {"size", size}, {"sha256", sha}}}}}.dump();
  };
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {manifest("m.bin", "https://example.invalid/m", 10, sum), true},
      {manifest("../m.bin", "https://example.invalid/m", 10, sum), false},
      {manifest(".hidden", "https://example.invalid/m", 10, sum), false},
      {manifest("m.bin", "file:///etc/passwd", 10, sum), false},
      {manifest("m.bin", "https://example.invalid/m", -1, sum), false},
      {manifest("m.bin", "https://example.invalid/m", 10, "ABC"), false},
      {"not json", false},
  };
  for (const auto& c : cases) EXPECT_EQ(models::parse_manifest(c.text).has_value(), c.ok) << c.text;
}

}  // namespace
}  // namespace veskor::backend::testing
