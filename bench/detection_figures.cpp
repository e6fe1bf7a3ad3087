// Precision and recall of the "patterns" stage on the labelled samples in
// bench/detection_samples/: per set and per type, micro-averaged, counted once
// on exact spans and once on overlapping spans of the same type; then the
// findings on the look-alike set, which should have none, per kind.
// Usage: detection_figures [samples-dir] [--list]   (--list prints each miss
// and each false finding)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "detection/pattern_stage.hpp"

namespace {

using veskor::backend::detection::Detection;
using veskor::backend::detection::run_pattern_stage;

// A half-open range [start, end) in code points with its type. Labels are read in code points, and
// findings are converted to them.
struct Span {
  std::size_t start;
  std::size_t end;
  std::string type;
};

struct Document {
  std::string text;
  std::vector<Span> labels;
  std::string kind;  // look-alike kind, empty elsewhere
};

// labelled and found count the labels and findings of a type. exact counts labels matched exactly
// by a finding and is the numerator of both P and R. found_overlapping counts findings touching a
// label, and labelled_overlapped counts labels touched by a finding.
struct Counts {
  std::size_t labelled = 0, found = 0, exact = 0, found_overlapping = 0, labelled_overlapped = 0;
  void add(const Counts& o) {
    labelled += o.labelled;
    found += o.found;
    exact += o.exact;
    found_overlapping += o.found_overlapping;
    labelled_overlapped += o.labelled_overlapped;
  }
};

// The samples count offsets in code points; detections count UTF-16 units.
std::vector<std::size_t> code_point_at_utf16(const std::string& text) {
  // Index is a UTF-16 offset and value is the code point offset. A 4-byte lead is a surrogate
  // pair, so both units map to the same code point. A final entry maps the end. For "aé😀" the map
  // is 0,1,2,2,3.
  std::vector<std::size_t> map;
  std::size_t code_points = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    map.push_back(code_points);
    if (bytes == 4) map.push_back(code_points);
    ++code_points;
    i += bytes;
  }
  map.push_back(code_points);
  return map;
}

// Reads one JSON object per line and skips empty lines. A missing "text" or "entities" throws, and
// "kind" defaults to empty.
std::vector<Document> read_set(const std::filesystem::path& file) {
  std::vector<Document> documents;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const auto row = nlohmann::json::parse(line);
    Document doc{row.at("text").get<std::string>(), {}, row.value("kind", std::string())};
    for (const auto& e : row.at("entities"))
      doc.labels.push_back({e.at("start").get<std::size_t>(), e.at("end").get<std::size_t>(), e.at("type")});
    documents.push_back(std::move(doc));
  }
  return documents;
}

// map.at throws if a detection's offset lies past the text's UTF-16 length. surfaces stays
// parallel to the returned spans by index.
std::vector<Span> findings_of(const Document& doc, std::vector<std::string>* surfaces = nullptr) {
  const auto map = code_point_at_utf16(doc.text);
  std::vector<Span> found;
  for (const Detection& d : run_pattern_stage(doc.text)) {
    found.push_back({map.at(d.start), map.at(d.end), d.pii_type});
    if (surfaces) surfaces->push_back(d.text);
  }
  return found;
}

// Spans that only touch, such as [0,5) and [5,9), do not overlap.
bool overlap(const Span& a, const Span& b) { return a.type == b.type && a.start < b.end && b.start < a.end; }
bool same(const Span& a, const Span& b) { return a.type == b.type && a.start == b.start && a.end == b.end; }

// Continuation bytes are skipped, so cp counts code points. The pass at i == text.size() lets a
// span end at the text's end. If the start is never reached, it prints "?".
std::string cut(const std::string& text, const Span& s) {
  // Code points to bytes, for printing.
  std::size_t cp = 0, begin = std::string::npos, end = text.size();
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (cp == s.start) begin = i;
    if (cp == s.end) {
      end = i;
      break;
    }
    ++cp;
  }
  return begin == std::string::npos ? "?" : text.substr(begin, end - begin);
}

// A zero denominator gives 0.0, so a type with no findings shows P 0.00.
double ratio(std::size_t a, std::size_t b) { return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b); }

void print_row(const std::string& type, const Counts& c) {
  std::printf("  %-15s %6zu %6zu   %5.2f %5.2f   %5.2f %5.2f\n", type.c_str(), c.labelled, c.found,
              ratio(c.exact, c.found), ratio(c.exact, c.labelled), ratio(c.found_overlapping, c.found),
              ratio(c.labelled_overlapped, c.labelled));
}

// Example: a label PERSON [3,8) and a finding PERSON [3,10) give P and R of 0 but P~ and R~ of 1
// for that pair.
void measure_set(const std::string& name, const std::vector<Document>& documents, bool list) {
  std::map<std::string, Counts> per_type;
  for (const Document& doc : documents) {
    std::vector<std::string> surfaces;
    const auto found = findings_of(doc, &surfaces);
    for (const Span& l : doc.labels) {
      Counts& c = per_type[l.type];
      ++c.labelled;
      bool hit = false, exact = false;
      for (const Span& f : found) {
        hit = hit || overlap(l, f);
        exact = exact || same(l, f);
      }
      // Counted per label, so two identical findings of one label add 2 to found but only 1 to
      // exact.
      if (exact) ++c.exact;
      if (hit) ++c.labelled_overlapped;
      if (list && !exact) std::printf("    miss %-13s '%s'%s\n", l.type.c_str(), cut(doc.text, l).c_str(), hit ? " (overlapped)" : "");
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
      Counts& c = per_type[found[i].type];
      ++c.found;
      bool hit = false, exact = false;
      for (const Span& l : doc.labels) {
        hit = hit || overlap(l, found[i]);
        exact = exact || same(l, found[i]);
      }
      if (hit) ++c.found_overlapping;
      if (list && !exact) std::printf("    extra %-12s '%s'%s\n", found[i].type.c_str(), surfaces[i].c_str(), hit ? " (overlaps)" : "");
    }
  }
  std::printf("%s (%zu documents)\n", name.c_str(), documents.size());
  std::printf("  %-15s %6s %6s   %5s %5s   %5s %5s\n", "type", "label", "found", "P", "R", "P~", "R~");
  // Micro average: counts are summed over types before dividing, so types with many labels weigh
  // more.
  Counts all;
  for (const auto& [type, c] : per_type) {
    print_row(type, c);
    all.add(c);
  }
  print_row("all (micro)", all);
}

// A finding not exactly matching a label of its document counts as false. Findings are grouped by
// kind, with an empty kind under "other".
void measure_lookalikes(const std::vector<Document>& documents) {
  std::map<std::string, std::vector<std::string>> per_kind;
  for (const Document& doc : documents) {
    std::vector<std::string> surfaces;
    const auto found = findings_of(doc, &surfaces);
    auto& row = per_kind[doc.kind.empty() ? "other" : doc.kind];
    for (std::size_t i = 0; i < found.size(); ++i) {
      bool labelled = false;
      for (const Span& l : doc.labels) labelled = labelled || same(l, found[i]);
      if (!labelled) row.push_back(found[i].type + " '" + surfaces[i] + "'");
    }
  }
  std::printf("look-alikes (false findings per kind)\n");
  std::size_t total = 0;
  for (const auto& [kind, findings] : per_kind) {
    std::printf("  %-15s %3zu", kind.c_str(), findings.size());
    for (const auto& f : findings) std::printf("  %s", f.c_str());
    std::printf("\n");
    total += findings.size();
  }
  std::printf("  %-15s %3zu\n", "all", total);
}

}  // namespace

int main(int argc, char** argv) {
  // The default comes from a build-time macro. Any argument other than --list replaces the
  // directory, and the last one wins.
  std::filesystem::path dir = VESKOR_DETECTION_SAMPLES_DIR;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") == 0) list = true;
    else dir = argv[i];
  }
  std::printf("detection figures: exact spans P/R, overlapping spans of the same type P~/R~\n");
  for (const char* set : {"de_letters", "en_letters", "de_court", "en_records", "en_persons", "en_identity",
                          "de_identity", "places", "person_mentions", "person_rules", "cue_forms", "place_nouns",
                          "name_forms", "name_cues"}) {
    const auto path = dir / (std::string(set) + ".jsonl");
    // A missing set stops the program with status 1, before any later set is printed.
    if (!std::filesystem::exists(path)) {
      std::fprintf(stderr, "missing %s\n", path.c_str());
      return 1;
    }
    measure_set(set, read_set(path), list);
  }
  // Both look-alike files are merged and reported as one table.
  std::vector<Document> lookalikes = read_set(dir / "lookalikes.jsonl");
  for (Document& doc : read_set(dir / "lookalikes_codes.jsonl")) lookalikes.push_back(std::move(doc));
  measure_lookalikes(lookalikes);
  return 0;
}
