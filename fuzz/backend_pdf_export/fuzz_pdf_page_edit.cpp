// Fuzzes the page editor: a one-page PDF built around fuzzed content and a
// fuzzed font dictionary shows "Sehr geehrte Frau Erika Musterfrau" in
// between; wherever the text reads the name, it is replaced and exported.
//
// Input: byte 0 picks the font (a simple font with /Widths and /Differences,
// a composite font on Identity-H with /W, one on an embedded CMap, a Type 3
// font), byte 1 the operator that shows the name (Tj, a kerned TJ, ', ");
// the rest is cut at its first two NUL bytes into what the font dictionary
// gains (for the CMap font: what its CMap gains), the content between the
// text object's start (font, leading and place set) and the name's show,
// and the content after the text object.
//
// Oracles: no sanitizer report; when qpdf reads the source without a
// warning it reads the written file without one; an edited page's content
// holds no token the source did not have (testing::unaccounted_tokens says
// which the editor may make); "verified" only when no object of the written
// file holds the name once decoded.
#include <qpdf/QPDF.hh>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "content_tokens.hpp"
#include "decoded_objects.hpp"
#include "export/export_quality.hpp"
#include "export/exporter.hpp"
#include "export/original_values.hpp"
#include "hand_pdf.hpp"
#include "valid_output.hpp"

namespace {

const std::string kSentence = "Sehr geehrte Frau Erika Musterfrau, wir gruessen Sie.";
const std::string kValue = "Erika Musterfrau";

std::string two_byte(const std::string& ascii) {
  static const char* digits = "0123456789ABCDEF";
  std::string out = "<";
  for (unsigned char c : ascii) out += std::string("00") + digits[c >> 4] + digits[c & 15];
  return out + ">";
}

const std::string kToUnicode =
    "stream:|/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /U def\n"
    "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
    "1 beginbfrange <0020> <007E> <0020> endbfrange\nendcmap end end";

// The font as object 5 (and what it needs from object 6 on), `extra`
// written into its dictionary (or CMap), and the name's text as it shows.
struct Font {
  std::vector<std::string> objects;
  std::string shown;  // the sentence as a string operand
};

Font font_of(int kind, const std::string& extra) {
  std::string widths;
  for (int c = 32; c <= 126; ++c) widths += c == 32 ? "250 " : "540 ";
  const std::string cid = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Arial /CIDSystemInfo << /Registry (Adobe) "
                          "/Ordering (Identity) /Supplement 0 >> /DW 560 ";
  switch (kind) {
    case 0:
      return {{"<< /Type /Font /Subtype /TrueType /BaseFont /Georgia /FirstChar 32 /LastChar 126 /Widths [" + widths +
               "] /Encoding << /BaseEncoding /WinAnsiEncoding /Differences [32 /space] >> " + extra + " >>"},
              "(" + kSentence + ")"};
    case 1:
      return {{"<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding /Identity-H /DescendantFonts [" + cid +
                   "/W [32 [278]] " + extra + " >>] /ToUnicode 6 0 R >>",
               kToUnicode},
              two_byte(kSentence)};
    case 2:
      return {{"<< /Type /Font /Subtype /Type0 /BaseFont /Arial /Encoding 7 0 R /DescendantFonts [" + cid +
                   "/W [0 65535 500]>>] /ToUnicode 6 0 R >>",
               kToUnicode,
               "stream:/Type /CMap /CMapName /Fuzz|/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
               "1 begincodespacerange <0000> <FFFF> endcodespacerange\n1 begincidrange <0000> <FFFF> 0 endcidrange\n" +
                   extra + "\nendcmap end end"},
              two_byte(kSentence)};
    default: {
      std::string procs, names;
      for (int c = 'A'; c <= 'z'; ++c) {
        if (!std::isalpha(c)) continue;
        procs += "/" + std::string(1, static_cast<char>(c)) + " 6 0 R ";
        names += std::to_string(c) + " /" + std::string(1, static_cast<char>(c)) + " ";
      }
      return {{"<< /Type /Font /Subtype /Type3 /FontMatrix [0.001 0 0 0.001 0 0] /FontBBox [0 0 560 700] "
               "/Resources << >> /CharProcs << " + procs + "/space 7 0 R >> /Encoding << /Type /Encoding "
               "/Differences [32 /space " + names + "] >> /FirstChar 32 /LastChar 126 /Widths [" + widths + "] " +
                   extra + " >>",
               "stream:|560 0 40 0 520 700 d1 40 0 480 700 re f", "stream:|300 0 d0"},
              "(" + kSentence + ")"};
    }
  }
}

std::string show(int op, const std::string& shown) {
  switch (op) {
    case 0: return shown + " Tj";
    case 1: return "[" + shown + " -20 " + shown + "] TJ";
    case 2: return shown + " '";
    default: return "1 0.5 " + shown + " \"";
  }
}

// Whether qpdf reads every object and stream of the PDF without a warning.
bool reads_cleanly(const std::string& pdf) {
  QPDF q;
  q.setSuppressWarnings(true);
  try {
    q.processMemoryFile("pdf", pdf.data(), pdf.size());
    for (QPDFObjectHandle object : q.getAllObjects()) {
      if (object.isStream()) object.getStreamData(qpdf_dl_generalized);
    }
  } catch (const std::exception&) {
    return false;
  }
  return !q.anyWarnings();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor::backend;
  if (size < 2 || size > 64 * 1024) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t first = input.find('\0');
  const std::size_t second = first == std::string::npos ? std::string::npos : input.find('\0', first + 1);
  const std::string extra = input.substr(0, first);
  const std::string before = first == std::string::npos ? "" : input.substr(first + 1, second - first - 1);
  const std::string after = second == std::string::npos ? "" : input.substr(second + 1);

  const Font font = font_of(data[0] % 4, extra);
  const std::string content =
      "BT /F1 12 Tf 14 TL 20 150 Td\n" + before + "\n" + show(data[1] % 4, font.shown) + "\nET\n" + after;
  const std::string pdf = veskor::backend::testing::hand_pdf("<< /Font << /F1 5 0 R >> >>", content, font.objects);

  const auto read = extraction::extract(pdf, "fuzz.pdf", "application/pdf", veskor::fuzz::fuzz_limits());
  if (!read.ok()) return 0;
  const std::string& text = read.document().text;
  exporting::ExportSource source{pdf, "fuzz.pdf", "application/pdf", text, text, {}};
  std::string anonymized;
  std::size_t at = 0;
  for (std::size_t found = text.find(kValue); found != std::string::npos; found = text.find(kValue, at)) {
    anonymized.append(text, at, found - at);
    anonymized += "[PERSON_1]";
    // The export finds values by surface; places are its hint.
    source.replacements.push_back({kValue, "[PERSON_1]", found, found + kValue.size(), "PERSON"});
    at = found + kValue.size();
  }
  if (source.replacements.empty()) return 0;
  anonymized.append(text, at);
  source.anonymized_text = anonymized;

  exporting::ExportedFile file;
  try {
    file = exporting::export_document(source, exporting::ExportFormat::Pdf);
  } catch (const exporting::ExportFailure&) {
    return 0;  // refused, with an error
  }
  if (reads_cleanly(pdf) && !reads_cleanly(file.bytes)) std::abort();
  if (file.unresolved_surfaces.empty() &&
      !veskor::backend::testing::unaccounted_tokens(pdf, file.bytes, {"[PERSON_1]"}).empty()) {
    std::abort();
  }
  const exporting::ExportQuality quality = exporting::check_export(source, exporting::ExportFormat::Pdf, file);
  if (quality.verified() && veskor::fuzz::decoded_objects_hold(file.bytes, exporting::OriginalValues({kValue}))) {
    std::abort();
  }
  return 0;
}
