// Every shared real document in the text, CSV, RTF, e-mail, Outlook and PDF
// formats: read or refused with the right code, read faithfully against the
// expected text (or pdftotext -raw), and exported in each format it offers
// without a marked word left behind while the check answers "verified".
// Prints the per-format token recall it measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/surface_search.hpp"
#include "extraction/extract.hpp"
#include "extraction/readable_text.hpp"
#include "support/export_fixtures.hpp"
#include "support/shared_documents.hpp"
#include "util/utf16.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::shared_documents;
using testing::token_recall;

const std::vector<std::string> kFormats = {"txt", "csv", "rtf", "eml", "msg", "pdf"};

// Files the shared set holds that must be refused, with their code: two RTF
// documents written one after the other into one file, with a line of text
// between them, are no RTF document. (testPDF_protected.pdf has only an
// owner password: it opens.)
const std::map<std::string, std::string> kRefused = {{"striprtf-encoding.rtf", kExtractionFailed}};

bool have_pdftotext() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

std::string pdftotext_raw(const fs::path& pdf) {
  std::string out;
  const std::string command = "pdftotext -q -raw -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[65536];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

double median(std::vector<double> values) {
  if (values.empty()) return 1.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Figures {
  std::vector<double> recall;
  std::vector<double> recall_with_repeats;  // PDF: every token counted as often as it stands
  int read = 0;
  int refused = 0;
};

TEST(SharedDocuments, ReadOrRefusedWithTheRightCodeAndReadFaithfully) {
  ASSERT_TRUE(fs::is_directory(testing::shared_documents_dir()))
      << "shared documents missing under " << testing::shared_documents_dir();
  std::map<std::string, Figures> figures;
  for (const std::string& format : kFormats) {
    for (const fs::path& path : shared_documents(format)) {
      const std::string name = path.filename().string();
      const ExtractionResult result = extract(read_bytes(path), name, "");
      Figures& f = figures[format];
      if (const auto refused = kRefused.find(name); refused != kRefused.end()) {
        EXPECT_FALSE(result.ok()) << name;
        if (result.ok()) continue;
        EXPECT_EQ(result.error().code, refused->second) << name;
        ++f.refused;
        continue;
      }
      if (!result.ok()) {
        ADD_FAILURE() << name << ": " << result.error().code << " " << result.error().detail;
        continue;
      }
      ++f.read;
      const std::string& text = result.document().text;
      EXPECT_TRUE(util::is_valid_utf8(text)) << name;
      std::string expected = testing::expected_text_of(format + "/" + name);
      // pdftotext passes control characters through; they are no text, and
      // are compared as the reader shows them (U+FFFD).
      if (expected.empty() && format == "pdf" && have_pdftotext()) expected = readable_text(pdftotext_raw(path));
      if (expected.empty()) continue;
      const double recall = token_recall(expected, text, format == "pdf");
      f.recall.push_back(recall);
      if (format == "pdf") f.recall_with_repeats.push_back(token_recall(expected, text));
      EXPECT_GE(recall, format == "pdf" ? 0.9 : 0.95) << name;
    }
  }
  for (const auto& [format, f] : figures) {
    const double minimum = f.recall.empty() ? 1.0 : *std::min_element(f.recall.begin(), f.recall.end());
    std::printf("[figures] %-4s read %2d refused %d  token recall over %2zu: median %.3f min %.3f\n", format.c_str(),
                f.read, f.refused, f.recall.size(), median(f.recall), minimum);
    if (!f.recall_with_repeats.empty()) {
      std::printf("[figures] %-4s token recall counting repeats: median %.3f min %.3f\n", format.c_str(),
                  median(f.recall_with_repeats),
                  *std::min_element(f.recall_with_repeats.begin(), f.recall_with_repeats.end()));
    }
  }
}

// The longest word of letters the text holds (at least five, at most
// twenty), as the word a user would confirm; empty when there is none.
std::string marked_word(const std::string& text) {
  static const std::regex word(R"([A-Za-z]{5,})");
  std::string best;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
    const std::string w = it->str();
    // Not the labels of the header lines an e-mail's text begins with.
    if (w == "Subject" || w == "From" || w == "Date") continue;
    if (w.size() > best.size() && w.size() <= 20) best = w;
  }
  return best;
}

// Every whole-word occurrence of `word` in `text` as a replacement.
std::vector<exporting::Replacement> every_occurrence(const std::string& text, const std::string& word) {
  std::vector<exporting::Replacement> out;
  const auto is_word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) {
    if ((at > 0 && is_word(text[at - 1])) || (at + word.size() < text.size() && is_word(text[at + word.size()]))) continue;
    const std::size_t start = util::utf16_length(std::string_view(text).substr(0, at));
    out.push_back({word, "[MARKED_1]", start, start + word.size()});
  }
  return out;
}

std::vector<exporting::ExportFormat> formats_offered(const std::string& mime) {
  std::vector<exporting::ExportFormat> out;
  for (auto f : {exporting::ExportFormat::Txt, exporting::ExportFormat::Csv, exporting::ExportFormat::Rtf,
                 exporting::ExportFormat::Eml, exporting::ExportFormat::Pdf}) {
    if (exporting::format_available(f, mime)) out.push_back(f);
  }
  return out;
}

TEST(SharedDocuments, ExportsHoldNoMarkedWordWhenVerified) {
  ASSERT_TRUE(fs::is_directory(testing::shared_documents_dir()))
      << "shared documents missing under " << testing::shared_documents_dir();
  int verified = 0;
  int unverified = 0;
  for (const std::string& format : kFormats) {
    for (const fs::path& path : shared_documents(format)) {
      const std::string name = path.filename().string();
      const std::string bytes = read_bytes(path);
      const ExtractionResult read = extract(bytes, name, "");
      if (!read.ok()) continue;
      const std::string& text = read.document().text;
      const std::string word = marked_word(text);
      if (word.empty()) continue;
      const auto replacements = every_occurrence(text, word);
      if (replacements.empty()) continue;
      const std::string anonymized = testing::anonymized(text, replacements);
      const exporting::ExportSource source{bytes, name, read.document().mime_type, text, anonymized, replacements};
      for (const auto export_format : formats_offered(read.document().mime_type)) {
        const std::string label = name + " as " + std::string(exporting::format_word(export_format));
        exporting::ExportedFile file;
        try {
          file = exporting::export_document(source, export_format);
        } catch (const exporting::ExportFailure& failure) {
          ADD_FAILURE() << label << ": " << failure.what();
          continue;
        }
        const auto quality = exporting::check_export(source, export_format, file);
        const ExtractionResult again =
            extract(file.bytes, "export." + std::string(exporting::format_word(export_format)), "");
        if (!again.ok()) {
          ADD_FAILURE() << label << " does not open again: " << again.error().code << " " << again.error().detail;
          continue;
        }
        if (!quality.verified()) {
          ++unverified;
          std::printf("[unverified] %s:", label.c_str());
          for (const auto& code : quality.warning_codes) std::printf(" %s", code.c_str());
          for (const auto& part : quality.unresolved_surfaces) std::printf(" (%s)", part.c_str());
          std::printf("\n");
          continue;
        }
        ++verified;
        const std::string reread = exporting::searchable(again.document().text);
        EXPECT_LE(exporting::count_whole_words(reread, exporting::searchable(word)),
                  exporting::count_whole_words(exporting::searchable(anonymized), exporting::searchable(word)))
            << label << " is verified but holds " << word;
      }
    }
  }
  std::printf("[figures] exports verified %d, unverified %d\n", verified, unverified);
}

}  // namespace
}  // namespace veskor::backend::extraction
