// Speed of the gazetteer step of the pattern detector alone (people and places
// through the name lists): MB/s on German and English letter text, the time to
// parse the embedded lists once, and the bytes of its findings against the
// bytes of the text.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "detection/gazetteer/gazetteer_candidates.hpp"
#include "detection/gazetteer/name_lists.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Appends the whole piece until the length reaches bytes, so the result can overshoot by up to one
// piece less a byte; with bytes 10 and a 4-byte piece it ends at 12.
std::string repeated(const std::string& piece, std::size_t bytes) {
  std::string out;
  // The extra piece.size() covers that overshoot, so the loop never reallocates.
  out.reserve(bytes + piece.size());
  while (out.size() < bytes) out += piece;
  return out;
}

}  // namespace

int main() {
  using namespace veskor::backend::detection;
  // The first call to name_lists() is timed on its own, before any text is built, so the parse
  // time stays apart from the detection speed.
  const auto load_start = Clock::now();
  const auto& lists = gazetteer::name_lists();
  const std::chrono::duration<double> load = Clock::now() - load_start;
  // Looking up one given name shows whether the lists loaded; the benchmark still runs when it
  // prints EMPTY.
  std::printf("gazetteer lists parsed once: %.0f ms (%s)\n", load.count() * 1000,
              lists.given("Anna") != gazetteer::Mark::none ? "loaded" : "EMPTY");

  const std::string letter =
      "Stadtwerke Musterstadt GmbH · Postfach 12 34 · 99084 Erfurt\n\nHerrn\nGünter Albrecht\nLindenweg 4\n"
      "07743 Jena\n\nErfurt, 2. Mai 2025\n\nSehr geehrter Herr Albrecht,\n\nIhre Tochter Lena Albrecht hat uns "
      "mitgeteilt, dass Sie im Juni nach Dresden ziehen. Ihr Ansprechpartner bleibt Frank Köhler aus unserem "
      "Büro in Weimar. Die Abrechnung geht an die Kontoinhaberin: Marta Nowak. Die Unterlagen zur Wohnung "
      "und zur Beratung liegen bei; bitte prüfen Sie die Angaben zum Vertrag bis Ende des Monats.\n\n"
      "Mit freundlichen Grüßen\n\nSabine Hoffmann\nKundenservice\n\n"
      "Dear Emily,\n\nThank you for meeting with Daniel Whitaker and me in Manchester last week. As agreed, "
      "Rebecca Osei will send the contract from our Dublin office. Whitaker has already reviewed the "
      "figures, and the team in Canada is ready. Please call Mark if anything is unclear.\n\n"
      "Kind regards,\n\nJonathan Price\nManaging Director\n\n";
  // The body of a letter around the names: ordinary sentences, capitalised nouns and sentence starts.
  const std::string body =
      "Die Prüfung Ihres Antrags hat ergeben, dass die Voraussetzungen für die Bewilligung der Leistung "
      "vorliegen. Der Bescheid über die Höhe der Zahlung folgt gesondert. Bitte beachten Sie, dass Änderungen "
      "Ihrer Einkommensverhältnisse, Ihrer Wohnsituation oder Ihrer Bankverbindung unverzüglich mitzuteilen "
      "sind. Gegen diesen Bescheid kann innerhalb eines Monats nach Bekanntgabe Widerspruch erhoben werden.\n"
      "We have reviewed the documents you sent and found them complete. The payment will be made at the end "
      "of the month, once the Finance Team has approved the invoice. Should you have any questions about the "
      "Terms and Conditions, our Customer Service will be glad to help you on Monday to Friday.\n";
  const std::size_t size = 16 * 1024 * 1024;
  // One letter with three plain bodies keeps the names sparse among ordinary capitalised words;
  // the result is just over 16 MiB, so throughput is later taken from text.size().
  const std::string text = repeated(letter + body + body + body, size);

  double best = 1e9;
  std::size_t findings = 0;
  // Best of three runs keeps the fastest time; each run starts with an empty vector, and the
  // findings count comes from the last run.
  for (int run = 0; run < 3; ++run) {
    std::vector<Candidate> found;
    const auto start = Clock::now();
    add_gazetteer_candidates(text, found);
    const std::chrono::duration<double> took = Clock::now() - start;
    best = std::min(best, took.count());
    findings = found.size();
  }
  std::size_t finding_bytes = 0;
  {
    // A separate run measures memory, so the timed runs are not skewed.
    std::vector<Candidate> found;
    add_gazetteer_candidates(text, found);
    // Capacity times sizeof(Candidate) counts only the vector's own buffer, spare growth room
    // included.
    finding_bytes = found.capacity() * sizeof(Candidate);
  }
  const double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  // MB/s is the text size over the best time; the last figure is buffer bytes per text byte.
  std::printf("gazetteer step on %.0f MB of letters: %.0f MB/s, %zu findings, findings memory %.2fx the text\n",
              mb, mb / best, findings, static_cast<double>(finding_bytes) / static_cast<double>(text.size()));
  return 0;
}
