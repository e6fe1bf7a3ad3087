// Speed of the built-in pattern detector alone: MB/s on ordinary German and
// English letter text, and on adversarial text of the same size (titles,
// digits with dots, spaces) that must not cost more than a few times as much.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "detection/pattern_stage.hpp"

namespace {

std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

double seconds_for(const std::string& text) {
  const auto start = std::chrono::steady_clock::now();
  const auto found = veskor::backend::detection::run_pattern_stage(text);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("  %zu findings\n", found.size());
  return took.count();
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
  const struct {
    const char* name;
    std::string text;
  } inputs[] = {
      {"letters", repeated(letter, size)},
      {"titles (\"Dr. \")", repeated("Dr. ", size)},
      {"dotted digits", repeated("1.2.3.4.", size)},
      {"digits and spaces", repeated("1234 ", size)},
  };
  double letters_seconds = 0;
  for (const auto& input : inputs) {
    std::printf("%s, %.1f MB\n", input.name, input.text.size() / 1e6);
    const double s = seconds_for(input.text);
    if (letters_seconds == 0) letters_seconds = s;
    std::printf("  %.2f s, %.1f MB/s, %.2fx the letters' time\n", s, input.text.size() / 1e6 / s, s / letters_seconds);
  }
  return 0;
}
