// Benchmark: download, verify and install a 100 MiB package with the updater
// plug-in, against curl writing the same file from the same local TLS server
// followed by `minisign -V` on it. Prints both times and their ratio (target:
// within 1.2x). Best of five runs each.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "support/update_fixtures.hpp"
#include "velta/plugins/updater.hpp"

using namespace update_fixtures;

namespace {

// Wall time of one call of `run`, in seconds, on the steady clock.
double seconds(const std::function<void()>& run) {
  const auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  constexpr std::size_t kSize = 100u * 1024 * 1024;
  constexpr int kRuns = 5;
  // With the proxy variables cleared, the updater's request goes straight to the local server, as
  // curl's `--noproxy '*'` makes it do too.
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
  ScratchDir dir;
  TestCa ca(dir.path);
  MinisignKey key(dir.path, "release");
  const auto package_file = dir.path / "package.AppImage";
  // The package is held by a shared pointer so the route's lambdas, which outlive this scope's use
  // of it, keep the bytes alive.
  auto package = std::make_shared<std::string>(package_bytes(kSize, 42));
  write_text(package_file, *package);
  const std::string signature = key.sign(package_file, false, "veskor 1.0.11 pkg");
  const auto signature_file = dir.path / "package.AppImage.minisig";

  LocalServer server(&ca);
  server.routes().Get("/pkg", [package](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(package->size(), "application/octet-stream",
                             [package](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               // Each call writes at most 1 MiB starting at `offset`; the library
                               // calls the provider again until the full package size is sent.
                               sink.write(package->data() + offset, std::min<std::size_t>(length, 1 << 20));
                               return true;
                             });
  });
  server.start();

  const auto target = dir.path / "app" / "Veskor.AppImage";
  std::filesystem::create_directories(target.parent_path());
  // The current version is below the update's, and the extra CA file lets the updater trust the
  // local TLS server's certificate.
  auto settings = std::make_shared<velta::UpdaterSettings>();
  settings->pubkey = key.pubkey();
  settings->current_version = "1.0.10";
  settings->extra_ca_file = ca.ca_cert;
  settings->install_target = target;
  velta::Update update;
  update.version = "1.0.11";
  update.download_url = server.url("/pkg");
  update.signature = signature;
  update.settings = settings;

  double updater_best = 1e9, curl_best = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    // Each updater run starts from a stale file at the install target, so every run does a full
    // replacement.
    write_text(target, "old");
    // Only the fastest of the five runs counts; a failed install ends the benchmark with exit code
    // 1.
    updater_best = std::min(updater_best, seconds([&] {
      if (auto error = update.download_and_install({}, {})) {
        std::fprintf(stderr, "install failed: %s\n", error->c_str());
        std::exit(1);
      }
    }));
    const auto copy = dir.path / "curl.AppImage";
    curl_best = std::min(curl_best, seconds([&] {
      // One shell command times download and check together; `&&` runs minisign only after curl
      // succeeds, and `-f` makes curl fail on an HTTP error.
      update_fixtures::run("curl -sSf --noproxy '*' --cacert " + shell_quoted(ca.ca_cert) + " -o " + shell_quoted(copy) + " " +
          server.url("/pkg") + " && minisign -V -q -p " + shell_quoted(key.pub) + " -x " + shell_quoted(signature_file) +
          " -m " + shell_quoted(copy));
    }));
  }
  // A ratio above 1 means the updater is slower than curl plus minisign.
  std::printf("update download+verify+install of 100 MiB: updater %.3f s, curl + minisign -V %.3f s, ratio %.2fx (target <= 1.20x)\n",
              updater_best, curl_best, updater_best / curl_best);
  return 0;
}
