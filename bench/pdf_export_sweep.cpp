// The PDF export of every shared PDF as the user makes it: the document's
// text read, every finding of the built-in patterns confirmed (and the first
// word of five letters or more marked by hand, as the shared-set test does),
// anonymized, exported as PDF and checked. Prints per file the CPU time of
// the export and of its check and whether it came out verified, and the totals
// of each round; the exports of the last round are written to `out-dir` when
// given (for pdffonts and qpdf --check, bench/pdf_export_sweep.sh).
// Usage: pdf_export_sweep <shared documents dir> [out-dir] [rounds, default 3]

#include <algorithm>
#include <cctype>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "detection/pattern_stage.hpp"
#include "export/export_format.hpp"
#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "extraction/extract.hpp"
#include "util/utf16.hpp"

namespace fs = std::filesystem;
using namespace veskor::backend;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool word_byte(char c) { return std::isalnum(static_cast<unsigned char>(c)) || (c & 0x80); }

// The first word of five or more ASCII letters that is not a label, else
// the first word of two characters or more in any script, with where it
// starts (bytes); npos when none.
std::size_t pick_word(const std::string& text, std::string& word, bool any_script = false) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && word_byte(text[j])) ++j;
    if (j == i) {
      ++i;
      continue;
    }
    const std::string w = text.substr(i, j - i);
    const bool label = j < text.size() && text[j] == ':';
    const bool letters =
        std::all_of(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    if (!label && (any_script ? w.size() >= 4 : letters && w.size() >= 5)) {
      word = w;
      return i;
    }
    i = j;
  }
  return any_script ? std::string::npos : pick_word(text, word, true);
}

// Byte offsets of the text by UTF-16 offset.
std::vector<std::size_t> bytes_at_utf16(const std::string& text) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.push_back(i);
    if (n == 4) out.push_back(i);
    i += n;
  }
  out.push_back(text.size());
  return out;
}

// A document made ready for export: its bytes, text, anonymized text and
// replacements (held here, since the source only views them).
struct Prepared {
  std::string name, bytes, text, anonymized, mime;
  std::vector<exporting::Replacement> replacements;
  std::vector<std::string> confirmed;

  exporting::ExportSource source() const {
    exporting::ExportSource s;
    s.original_bytes = bytes;
    s.filename = name;
    s.mime_type = mime;
    s.document_text = text;
    s.anonymized_text = anonymized;
    s.replacements = replacements;
    s.confirmed_originals = confirmed;
    return s;
  }
};

bool prepare(const fs::path& path, Prepared& out) {
  out.name = path.filename().string();
  out.bytes = read_file(path);
  const auto read = extraction::extract(out.bytes, out.name, "");
  if (!read.ok()) return false;
  out.text = read.document().text;
  out.mime = read.document().mime_type;
  // Spans in UTF-16 units: the findings and the marked word, earlier and
  // then longer first, none overlapping another.
  struct Span {
    std::size_t start, end;
    std::string type, text;
  };
  std::vector<Span> spans;
  try {
    for (const auto& d : detection::run_pattern_stage(out.text)) spans.push_back({d.start, d.end, d.pii_type.str(), d.text});
  } catch (const std::exception&) {
  }
  std::string word;
  const std::size_t at = pick_word(out.text, word);
  if (at != std::string::npos) {
    const std::size_t start = util::utf16_length(std::string_view(out.text).substr(0, at));
    spans.push_back({start, start + util::utf16_length(word), "PERSON", word});
  }
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.start != b.start ? a.start < b.start : a.end > b.end; });
  const std::vector<std::size_t> bytes = bytes_at_utf16(out.text);
  std::map<std::string, std::string> labels;  // type + text -> placeholder
  std::map<std::string, int> numbers;
  std::size_t last_end = 0, copied = 0;
  for (const Span& s : spans) {
    if (s.start < last_end || s.end > bytes.size() - 1 || s.end <= s.start) continue;
    const std::size_t b = bytes[s.start], e = bytes[s.end];
    const std::string original = out.text.substr(b, e - b);
    std::string& placeholder = labels[s.type + "\n" + original];
    if (placeholder.empty()) placeholder = "[" + s.type + "_" + std::to_string(++numbers[s.type]) + "]";
    out.replacements.push_back({original, placeholder, s.start, s.end, s.type});
    out.confirmed.push_back(original);
    out.anonymized += out.text.substr(copied, b - copied) + placeholder;
    copied = e;
    last_end = s.end;
  }
  out.anonymized += out.text.substr(copied);
  return true;
}

// The thread's CPU time in seconds: on a machine busy with other work it
// varies less than the time on the wall.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: pdf_export_sweep <shared documents dir> [out-dir] [rounds]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path out_dir = argc > 2 ? fs::path(argv[2]) : fs::path();
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  if (!out_dir.empty()) fs::create_directories(out_dir);
  std::vector<fs::path> files;
  for (const auto& f : fs::directory_iterator(root / "pdf")) files.push_back(f.path());
  std::sort(files.begin(), files.end());
  std::vector<Prepared> docs;
  for (const fs::path& f : files) {
    Prepared p;
    if (prepare(f, p)) {
      docs.push_back(std::move(p));
    } else {
      std::printf("skipped %s (not read)\n", f.filename().c_str());
    }
  }
  for (int round = 1; round <= rounds; ++round) {
    double export_total = 0, check_total = 0;
    int verified = 0;
    for (const Prepared& doc : docs) {
      const exporting::ExportSource source = doc.source();
      double start = cpu_seconds();
      exporting::ExportedFile file;
      try {
        file = exporting::export_document(source, exporting::ExportFormat::Pdf);
      } catch (const std::exception& e) {
        std::printf("export failed %s: %s\n", doc.name.c_str(), e.what());
        continue;
      }
      const double export_s = cpu_seconds() - start;
      start = cpu_seconds();
      const auto quality = exporting::check_export(source, exporting::ExportFormat::Pdf, file);
      const double check_s = cpu_seconds() - start;
      export_total += export_s;
      check_total += check_s;
      verified += quality.verified();
      if (round == rounds) {
        std::printf("%-28s replacements=%-4zu export=%.3fs check=%.3fs %s", doc.name.c_str(), doc.replacements.size(),
                    export_s, check_s, quality.verified() ? "verified" : "unverified:");
        if (!quality.verified()) {
          for (const auto& part : quality.unresolved_surfaces) std::printf(" [%s]", part.c_str());
          for (const auto& code : quality.warning_codes) std::printf(" %s", code.c_str());
        }
        std::printf("\n");
        if (!out_dir.empty()) std::ofstream(out_dir / doc.name, std::ios::binary) << file.bytes;
      }
    }
    std::printf("round %d: files=%zu export=%.3fs check=%.3fs total=%.3fs verified=%d\n", round, docs.size(),
                export_total, check_total, export_total + check_total, verified);
  }
  return 0;
}
