// Prints the figures of the shared real-world documents: per format, how many
// files were accepted or refused (and with which code), the token recall of
// the extracted text against the source's expected text (or `pdftotext -raw`
// for PDFs), and per export format how many exports were made, read again,
// answered "verified", and still held the replaced word.
// Usage: document_figures <shared documents dir>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

// Invisible direction marks (U+200E, U+200F, U+202A-U+202E, U+2066-U+2069)
// become spaces: pdftotext wraps right-to-left runs in them, so they would
// glue to the words.
std::string invisible_marks_as_spaces(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i + 2 < text.size() && (static_cast<unsigned char>(text[i]) == 0xE2 || static_cast<unsigned char>(text[i]) == 0xEF)) {
      const auto b1 = static_cast<unsigned char>(text[i + 1]);
      const auto b2 = static_cast<unsigned char>(text[i + 2]);
      const bool lead_e2 = static_cast<unsigned char>(text[i]) == 0xE2;
      const bool mark = lead_e2 && ((b1 == 0x80 && (b2 == 0x8E || b2 == 0x8F || (b2 >= 0xAA && b2 <= 0xAE))) ||
                        (b1 == 0x81 && b2 >= 0xA6 && b2 <= 0xA9));
      // U+FFFD stands where the reader replaced a control character, which
      // separates words in the reference as well.
      const bool replacement = b1 == 0xBF && b2 == 0xBD && static_cast<unsigned char>(text[i]) == 0xEF;
      if (mark || replacement) {
        out += ' ';
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::map<std::string, int> tokens(const std::string& marked_text) {
  const std::string text = invisible_marks_as_spaces(marked_text);
  std::map<std::string, int> out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && word_byte(text[j])) ++j;
    if (j > i) {
      std::string token = text.substr(i, j - i);
      for (char& c : token) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      ++out[token];
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

// Share of the reference's tokens (with their counts) found in the text.
// `cap`, when given, limits how often a token is wanted (see pdf_reference).
double recall(const std::string& reference, const std::string& text,
              const std::map<std::string, int>* cap = nullptr) {
  auto want = tokens(reference);
  if (cap != nullptr) {
    for (auto& [token, count] : want) {
      const auto limit = cap->find(token);
      if (limit != cap->end() && limit->second < count) count = limit->second;
    }
  }
  const auto have = tokens(text);
  long total = 0, found = 0;
  for (const auto& [token, count] : want) {
    total += count;
    const auto it = have.find(token);
    if (it != have.end()) found += std::min(count, it->second);
  }
  return total == 0 ? 1.0 : static_cast<double>(found) / static_cast<double>(total);
}

// `mode` is "-raw" (content-stream order) or "" (poppler's reading order).
std::string pdftotext(const fs::path& path, const std::string& mode) {
  const std::string command = "pdftotext -q " + mode + " '" + path.string() + "' - 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

std::size_t count_word(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const bool left = at == 0 || !word_byte(text[at - 1]);
    const bool right = at + word.size() >= text.size() || !word_byte(text[at + word.size()]);
    if (left && right) ++count;
  }
  return count;
}

// The first word of five or more ASCII letters that is not a label.
std::string pick_word(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    std::size_t j = i;
    while (j < text.size() && word_byte(text[j])) ++j;
    if (j == i) { ++i; continue; }
    const std::string w = text.substr(i, j - i);
    // A word before a colon is a label the reader wrote ("Subject:"), not the document's text.
    const bool label = j < text.size() && text[j] == ':';
    if (!label && w.size() >= 5 && std::all_of(w.begin(), w.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); })) return w;
    i = j;
  }
  return {};
}

struct ExportCounts {
  int tried = 0, made = 0, reopened = 0, verified = 0, leaked = 0, verified_leaked = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: document_figures <shared documents dir>\n";
    return 2;
  }
  const fs::path root = argv[1];
  std::map<std::string, std::string> expected;  // file -> expected text file
  {
    std::ifstream manifest(root / "manifest.tsv");
    std::string line;
    std::getline(manifest, line);
    while (std::getline(manifest, line)) {
      std::vector<std::string> fields;
      std::istringstream in(line);
      for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
      if (fields.size() >= 6 && !fields[5].empty()) expected[fields[0]] = fields[5];
    }
  }
  std::map<std::string, std::vector<double>> recalls;
  std::map<std::string, std::map<std::string, int>> outcomes;  // format folder -> code -> count
  std::map<std::string, ExportCounts> exports;  // "docx->docx"
  std::vector<std::string> files;
  for (const auto& dir : fs::directory_iterator(root)) {
    if (!dir.is_directory() || dir.path().filename() == "expected") continue;
    for (const auto& f : fs::directory_iterator(dir.path())) files.push_back(fs::relative(f.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const std::string folder = fs::path(file).parent_path().string();
    const std::string bytes = read_file(root / file);
    const auto read = extraction::extract(bytes, fs::path(file).filename().string(), "");
    ++outcomes[folder][read.ok() ? "accepted" : read.error().code];
    if (!read.ok()) continue;
    const std::string& text = read.document().text;
    std::string reference;
    if (const auto e = expected.find(file); e != expected.end()) {
      reference = read_file(root / e->second);
      // The workbook converter's expected output writes a cell's line
      // breaks and tabs escaped ("\\n", "\\t").
      if (folder == "xlsx") {
        for (const char* escape : {"\\n", "\\t"}) {
          for (std::size_t at; (at = reference.find(escape)) != std::string::npos;) reference.replace(at, 2, " ");
        }
      }
    }
    // A PDF's reference is `pdftotext -raw`. Text drawn several times over
    // itself (a stamped watermark) comes out once per drawing there; it is
    // wanted only as often as poppler's reading order prints it, which is
    // what the reader keeps.
    std::map<std::string, int> drawn_once;
    if (reference.empty() && folder == "pdf") {
      reference = pdftotext(root / file, "-raw");
      drawn_once = tokens(pdftotext(root / file, ""));
    }
    if (!reference.empty() && !tokens(reference).empty()) {
      const double r = recall(reference, text, drawn_once.empty() ? nullptr : &drawn_once);
      // PDFs the reader warned about (fonts without a Unicode mapping, lines
      // of one or two characters) are counted apart: the user was told to
      // check their text, and the reference is no better text than ours.
      const bool poor = std::any_of(read.document().warnings.begin(), read.document().warnings.end(),
                                    [](const auto& w) { return w.code == "PDF_TEXT_QUALITY_LOW"; });
      recalls[poor ? folder + " (warned: PDF_TEXT_QUALITY_LOW)" : folder].push_back(r);
      if (poor) std::cout << "warned PDF_TEXT_QUALITY_LOW " << file << " " << r << "\n";
      if (r < 0.95) std::cout << "low recall " << file << " " << r << "\n";
    }

    const std::string word = pick_word(text);
    if (word.empty()) continue;
    exporting::ExportSource source;
    source.original_bytes = bytes;
    source.filename = file;
    source.mime_type = read.document().mime_type;
    source.document_text = text;
    std::string anonymized;
    std::size_t last = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
      if ((at > 0 && word_byte(text[at - 1])) || (at + word.size() < text.size() && word_byte(text[at + word.size()]))) continue;
      const std::size_t start = util::utf16_length(std::string_view(text).substr(0, at));
      source.replacements.push_back({word, "[PERSON_1]", start, start + word.size()});
      anonymized += text.substr(last, at - last) + "[PERSON_1]";
      last = at + word.size();
    }
    anonymized += text.substr(last);
    source.anonymized_text = anonymized;
    for (const auto format : {exporting::ExportFormat::Txt, exporting::ExportFormat::Docx, exporting::ExportFormat::Pdf,
                              exporting::ExportFormat::Eml, exporting::ExportFormat::Csv, exporting::ExportFormat::Rtf,
                              exporting::ExportFormat::Odt, exporting::ExportFormat::Xlsx}) {
      if (!exporting::format_available(format, source.mime_type)) continue;
      const std::string name(exporting::format_word(format));
      ExportCounts& counts = exports[folder + "->" + name];
      ++counts.tried;
      try {
        const auto made = exporting::export_document(source, format);
        ++counts.made;
        const auto quality = exporting::check_export(source, format, made);
        const auto again = extraction::extract(made.bytes, "export." + name, "");
        if (again.ok()) ++counts.reopened;
        const bool leaked = again.ok() && count_word(again.document().text, word) > 0;
        counts.verified += quality.verified();
        counts.leaked += leaked;
        counts.verified_leaked += leaked && quality.verified();
        if (!quality.verified()) {
          std::cout << "unverified " << file << " as " << name << ":";
          for (const auto& part : quality.unresolved_surfaces) std::cout << " [" << part << "]";
          for (const auto& code : quality.warning_codes) std::cout << " " << code;
          std::cout << "\n";
        }
        if (!again.ok()) std::cout << "not reopened " << file << " as " << name << ": " << again.error().code << "\n";
      } catch (const exporting::ExportFailure& e) {
        std::cout << "export failed " << file << " as " << name << ": " << e.what() << "\n";
      }
    }
  }

  std::cout << "\n== Files: accepted / refused (code) per format\n";
  for (const auto& [folder, codes] : outcomes) {
    std::cout << folder << ":";
    for (const auto& [code, n] : codes) std::cout << " " << code << "=" << n;
    std::cout << "\n";
  }
  std::cout << "\n== Token recall against expected text / pdftotext -raw (files with a reference)\n";
  for (auto& [folder, values] : recalls) {
    std::sort(values.begin(), values.end());
    const double median = values.size() % 2 ? values[values.size() / 2]
                                            : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    std::printf("%-5s n=%-3zu median=%.3f min=%.3f\n", folder.c_str(), values.size(), median, values.front());
  }
  std::cout << "\n== Exports: made / tried, re-opened, verified, holding the word, verified while holding it\n";
  for (const auto& [key, c] : exports) {
    std::printf("%-12s %3d/%-3d reopened=%-3d verified=%-3d holding=%-3d verified_holding=%d\n", key.c_str(), c.made,
                c.tried, c.reopened, c.verified, c.leaked, c.verified_leaked);
  }
  return 0;
}
