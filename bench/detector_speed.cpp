// Speed of the built-in pattern detector alone: MB/s on mixed German and
// English letter text (the target is 20 MB/s), on letters dense with findings,
// and on adversarial text of the same size (titles, digits with dots, spaces)
// that must not cost more than a few times as much. Also the memory the
// detector takes beyond the text (counted by this program's allocator: the
// peak of what it holds at once, and the part of it that is not the findings
// it answers), and how the time grows with the length. Long texts are
// scanned on several threads (see backend/src/detection/task_pool.hpp).
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "detection/pattern_stage.hpp"
#include "mixed_letter_text.hpp"

namespace veskor::bench {

// What the program holds on the heap now, and the most since restart_peak().
std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

std::size_t held_bytes() { return held.load(); }
std::size_t peak_bytes() { return peak.load(); }
void restart_peak() { peak.store(held.load()); }

void* counted(void* block) {
  if (block == nullptr) throw std::bad_alloc();
  const std::size_t size = malloc_usable_size(block);
  const std::size_t now = held.fetch_add(size) + size;
  std::size_t top = peak.load();
  while (now > top && !peak.compare_exchange_weak(top, now)) {
  }
  return block;
}

void uncounted(void* block) {
  if (block == nullptr) return;
  held.fetch_sub(malloc_usable_size(block));
  std::free(block);
}

}  // namespace veskor::bench

void* operator new(std::size_t size) { return veskor::bench::counted(std::malloc(size == 0 ? 1 : size)); }
void* operator new[](std::size_t size) { return veskor::bench::counted(std::malloc(size == 0 ? 1 : size)); }
void operator delete(void* block) noexcept { veskor::bench::uncounted(block); }
void operator delete[](void* block) noexcept { veskor::bench::uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { veskor::bench::uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { veskor::bench::uncounted(block); }

namespace {

constexpr double kTargetMegabytesPerSecond = 20.0;
// The most the detector may hold at once beyond the text, findings included,
// as a multiple of the text's size.
constexpr double kTargetPeakRatio = 2.0;

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

struct Run {
  double seconds = 0;
  std::size_t findings = 0;
  std::size_t peak_bytes = 0;      // the most the detector held at once beyond the text
  std::size_t findings_bytes = 0;  // what the answered findings hold
};

Run run_once(const std::string& text) {
  const std::size_t before = veskor::bench::held_bytes();
  veskor::bench::restart_peak();
  const auto start = std::chrono::steady_clock::now();
  const auto found = veskor::backend::detection::run_pattern_stage(text);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {took.count(), found.size(), veskor::bench::peak_bytes() - before, veskor::bench::held_bytes() - before};
}

// Three runs; the time is their median (the machine may be busy with other work).
Run run(const std::string& text) {
  Run runs[3] = {run_once(text), run_once(text), run_once(text)};
  std::sort(std::begin(runs), std::end(runs), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  return runs[1];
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
    const double working = static_cast<double>(r.peak_bytes - r.findings_bytes);
    std::printf("  memory beyond the text: peak %.1f MB (%.2fx the text, the target is %.0fx), of it the findings "
                "answered %.1f MB; working memory %.1f MB (%.2fx the text)\n",
                r.peak_bytes / 1e6, r.peak_bytes / megabytes / 1e6, kTargetPeakRatio, r.findings_bytes / 1e6,
                working / 1e6, working / input.text.size());
  }
  // Linear in the length: the mixed letters at a quarter, half and full size.
  std::printf("mixed letters by length:\n");
  for (const std::size_t bytes : {size / 4, size / 2, size}) {
    const std::string text = veskor::bench::mixed_letters(bytes);
    const Run r = run(text);
    std::printf("  %.1f MB: %.3f s, %.1f ns per byte\n", text.size() / 1e6, r.seconds, r.seconds * 1e9 / text.size());
  }
  // The same work on the caller's thread alone: what a machine busy with
  // other work, or a short text, gets.
  {
    using namespace veskor::backend::detection;
    const std::string text = veskor::bench::mixed_letters(size);
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
      const auto start = std::chrono::steady_clock::now();
      const auto found = to_detections(text, resolve_overlaps(find_pattern_candidates(text, 1)));
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    const double speed = text.size() / 1e6 / best;
    std::printf("mixed letters on one thread: %.2f s, %.1f MB/s (%.2fx the target)\n", best, speed,
                speed / kTargetMegabytesPerSecond);
  }
  return 0;
}
