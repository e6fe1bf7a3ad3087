#pragma once
// Fixtures for tests of the update path: a scratch folder, a certificate
// authority and server certificate made with the openssl tool, a local
// (TLS) server from cpp-httplib, and minisign keys and signatures made with
// the real minisign tool.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>
#include <sodium.h>

namespace update_fixtures {

inline void run(const std::string& command) {
  if (std::system((command + " >/dev/null 2>&1 </dev/null").c_str()) != 0)
    throw std::runtime_error("command failed: " + command);
}

inline std::string shell_quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

inline std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const std::filesystem::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

inline std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// Bytes that differ from one package to the next.
inline std::string package_bytes(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "veskor-update-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path, ec);
  }
};

// A CA and a certificate for 127.0.0.1 signed by it.
struct TestCa {
  std::filesystem::path ca_cert, server_cert, server_key;
  explicit TestCa(const std::filesystem::path& dir) {
    ca_cert = dir / "ca.pem";
    server_cert = dir / "server.pem";
    server_key = dir / "server.key";
    const auto ca_key = dir / "ca.key", csr = dir / "server.csr", ext = dir / "server.ext";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    run("openssl req -x509" + ec + " -keyout " + shell_quoted(ca_key) + " -out " + shell_quoted(ca_cert) +
        " -days 2 -subj '/CN=Veskor Test CA'");
    run("openssl req" + ec + " -keyout " + shell_quoted(server_key) + " -out " + shell_quoted(csr) + " -subj '/CN=127.0.0.1'");
    write_text(ext, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    run("openssl x509 -req -in " + shell_quoted(csr) + " -CA " + shell_quoted(ca_cert) + " -CAkey " + shell_quoted(ca_key) +
        " -CAcreateserial -out " + shell_quoted(server_cert) + " -days 2 -extfile " + shell_quoted(ext));
  }
};

// A local server on 127.0.0.1: https with the CA's certificate, else plain http.
class LocalServer {
 public:
  explicit LocalServer(const TestCa* ca = nullptr) {
    if (ca) server_ = std::make_unique<httplib::SSLServer>(ca->server_cert.c_str(), ca->server_key.c_str());
    else server_ = std::make_unique<httplib::Server>();
    https_ = ca != nullptr;
    // Bound at once, so addresses are known before the routes are set up.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("could not bind the test server");
  }
  ~LocalServer() { stop(); }
  httplib::Server& routes() { return *server_; }
  void start() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
  }
  void stop() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  std::string url(const std::string& path) const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool https_ = false;
};

// Serves `body` at `path` in 64 KiB pieces, with a Content-Length header or
// chunked without one; `stop_after` ends the connection early.
inline void serve_package(httplib::Server& server, const std::string& path, std::shared_ptr<const std::string> body,
                          bool content_length, std::size_t stop_after = std::string::npos) {
  server.Get(path, [body, content_length, stop_after](const httplib::Request&, httplib::Response& res) {
    auto provide = [body, stop_after](std::size_t offset, httplib::DataSink& sink) {
      if (offset >= stop_after) return false;
      const std::size_t n = std::min<std::size_t>(64 * 1024, body->size() - offset);
      sink.write(body->data() + offset, n);
      return true;
    };
    if (content_length) {
      res.set_content_provider(body->size(), "application/octet-stream",
                               [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) { return provide(offset, sink); });
    } else {
      auto offset = std::make_shared<std::size_t>(0);
      res.set_chunked_content_provider("application/octet-stream", [body, provide, offset](std::size_t, httplib::DataSink& sink) {
        if (*offset >= body->size()) {
          sink.done();
          return true;
        }
        if (!provide(*offset, sink)) return false;
        *offset += std::min<std::size_t>(64 * 1024, body->size() - *offset);
        return true;
      });
    }
  });
}

// A minisign key pair made by the minisign tool, without a password.
struct MinisignKey {
  std::filesystem::path pub, sec;
  std::string pub_text;
  MinisignKey(const std::filesystem::path& dir, const std::string& name) {
    pub = dir / (name + ".pub");
    sec = dir / (name + ".key");
    run("minisign -G -W -f -p " + shell_quoted(pub) + " -s " + shell_quoted(sec));
    pub_text = read_text(pub);
  }
  // The configuration's form: base64 of the public key file.
  std::string pubkey() const { return base64(pub_text); }
  // The signature file's text for `file`; legacy makes an "Ed" signature.
  std::string sign(const std::filesystem::path& file, bool legacy, const std::string& trusted_comment = "") const {
    const auto sig = file.string() + ".minisig";
    run("minisign -S " + std::string(legacy ? "-l " : "") + "-s " + shell_quoted(sec) + " -m " + shell_quoted(file) + " -x " +
        shell_quoted(sig) + (trusted_comment.empty() ? "" : " -t " + shell_quoted(trusted_comment)));
    return read_text(sig);
  }
};

}  // namespace update_fixtures
