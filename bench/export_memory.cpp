// Peak memory of one write_export_file call, from the request body as the
// command channel receives it to the written file: peak RSS growth divided
// by the size of the base64 text. The host may hold the text and the decoded
// bytes at once, so the ratio should stay at or below 2.
// Usage: export_memory_bench [decoded MiB, default 256] [output folder, default /var/tmp]
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop_commands/export_commands.hpp"
#include "lib/app_state.hpp"
#include "lib/command_table.hpp"
#include "velta/command_body.hpp"
#include "velta/headless_app.hpp"

#include "support/process_memory.hpp"

namespace {

using veskor::backend::testing::reset_peak;
using veskor::backend::testing::status_kib;

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

int main(int argc, char** argv) {
  const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 256;
  const std::filesystem::path folder = argc > 2 ? argv[2] : "/var/tmp";
  const std::filesystem::path target = folder / ("veskor-export-bench-" + std::to_string(::getpid()) + ".bin");
  const std::size_t decoded = mib * 1024 * 1024 / 3 * 3;
  const std::size_t base64_size = decoded / 3 * 4;

  auto registry = std::make_shared<velta::StateRegistry>();
  auto origin = std::make_shared<veskor::ManagedOrigin>();
  {
    auto locked = origin->handle->lock();
    *locked.guard() = veskor::ManagedOriginValue{"bench", 4321};
  }
  auto save_state = std::make_shared<veskor::ExportSaveState>();
  {
    auto locked = save_state->lock.lock();
    locked.guard()->chosen.insert(veskor::export_choice(target));
  }
  registry->manage(origin);
  registry->manage(save_state);
  velta::HeadlessApp app(registry);
  const veskor::CommandRow* row = nullptr;
  for (const auto& candidate : veskor::desktop_command_rows())
    if (candidate.name == "write_export_file") row = &candidate;
  if (!row) return 2;

  const long before_kib = status_kib("VmRSS");
  reset_peak();
  {
    // The body as the channel reads it: reserved by its declared length.
    const std::string prefix = "{\"path\":\"" + target.string() + "\",\"contentsBase64\":\"";
    const std::string suffix = "\"}";
    std::string body;
    body.reserve(prefix.size() + base64_size + suffix.size());
    body += prefix;
    for (std::size_t i = 0; i < base64_size; ++i) body.push_back(kAlphabet[(i * 7 + i / 64) % 64]);
    body += suffix;

    velta::Invoke call;
    velta::CommandBody parsed = velta::parse_command_body(std::move(body));
    call.command = "write_export_file";
    call.args = std::move(parsed.args);
    call.body_strings = std::move(parsed.strings);
    call.window_label = "main";
    call.page_url = "http://127.0.0.1:4321/";
    std::string answer;
    call.responder = velta::Responder([&](velta::Answer a) {
      answer = a.kind == velta::Answer::Kind::Error ? a.error : a.json.dump();
    });
    auto handle = app.handle();
    row->handler(handle, call);
    if (answer.find("\"") != 0) {
      std::fprintf(stderr, "write_export_file failed: %s\n", answer.c_str());
      return 1;
    }
  }
  const long peak_kib = status_kib("VmHWM");
  std::error_code ignored;
  const auto written = std::filesystem::file_size(target, ignored);
  std::filesystem::remove(target, ignored);
  const double ratio = double(peak_kib - before_kib) * 1024.0 / double(base64_size);
  std::printf("write_export_file: %zu MiB decoded (%zu bytes of base64), wrote %llu bytes\n", mib, base64_size,
              static_cast<unsigned long long>(written));
  std::printf("write_export_file peak RSS growth / payload size: %.2f (target <= 2)\n", ratio);
  return written == decoded ? 0 : 1;
}
