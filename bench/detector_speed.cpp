// Speed of the built-in pattern detector alone: MB/s on mixed German and
// English letter text (the target is 20 MB/s), on letters dense with findings,
// and on adversarial text of the same size (titles, digits with dots, spaces)
// that must not cost more than a few times as much. Also the memory the
// detector takes beyond the text, and how the time grows with the length.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "detection/pattern_stage.hpp"
#include "mixed_letter_text.hpp"

namespace {

constexpr double kTargetMegabytesPerSecond = 20.0;

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

// A field of /proc/self/status in kB, or -1.
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

struct Run {
  double seconds = 0;
  std::size_t findings = 0;
  long extra_kb = -1;  // peak memory above what the process held before
};

Run run(const std::string& text) {
  const long before_kb = status_kb("VmRSS");
  std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
  const auto start = std::chrono::steady_clock::now();
  const auto found = veskor::backend::detection::run_pattern_stage(text);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const long peak_kb = status_kb("VmHWM");
  return {took.count(), found.size(), before_kb >= 0 && peak_kb >= 0 ? peak_kb - before_kb : -1};
}

}  // namespace

int main() {
  const std::size_t size = 5 * 1024 * 1024;
  const std::string letter =
      "Sehr geehrte Frau Dr. Anna Becker,\nvielen Dank für Ihr Schreiben vom 12.03.2024. Die Rechnung "
      "über 1.250,00 € überweisen wir auf das Konto DE89 3704 0044 0532 0130 00. Rückfragen bitte an "
      "max.muster@example.de oder 0711 1234567.\nDear Mr. Smith, thank you for your letter of March 12, "
      "2024. Our office at 221 Baker Street will send the documents to Example Holdings Ltd. today.\n"
      "Mit freundlichen Grüßen\nJonas Weber\n\n";
  run(veskor::bench::mixed_letters(64 * 1024));  // expressions compiled, JIT stack made
  const struct {
    const char* name;
    std::string text;
  } inputs[] = {
      {"mixed German and English letters", veskor::bench::mixed_letters(size)},
      {"letters dense with findings", repeated(letter, size)},
      {"titles (\"Dr. \")", repeated("Dr. ", size)},
      {"dotted digits", repeated("1.2.3.4.", size)},
      {"digits and spaces", repeated("1234 ", size)},
  };
  double mixed_seconds = 0;
  for (const auto& input : inputs) {
    const double megabytes = input.text.size() / 1e6;
    std::printf("%s, %.1f MB\n", input.name, megabytes);
    const Run r = run(input.text);
    if (mixed_seconds == 0) mixed_seconds = r.seconds;
    const double speed = megabytes / r.seconds;
    std::printf("  %zu findings, %.2f s, %.1f MB/s (%.2fx the %.0f MB/s target), %.2fx the mixed letters' time\n",
                r.findings, r.seconds, speed, speed / kTargetMegabytesPerSecond, kTargetMegabytesPerSecond,
                r.seconds / mixed_seconds);
    if (r.extra_kb >= 0) {
      std::printf("  memory beyond the text: %.1f MB (%.2fx the text)\n", r.extra_kb / 1e3,
                  r.extra_kb * 1e3 / input.text.size());
    }
  }
  // Linear in the length: the mixed letters at a quarter, half and full size.
  std::printf("mixed letters by length:\n");
  for (const std::size_t bytes : {size / 4, size / 2, size}) {
    const std::string text = veskor::bench::mixed_letters(bytes);
    const Run r = run(text);
    std::printf("  %.1f MB: %.3f s, %.1f ns per byte\n", text.size() / 1e6, r.seconds, r.seconds * 1e9 / text.size());
  }
  return 0;
}
