/*
 * Maps a PDF font's base name to one of the fourteen standard font names and loads that font's
 * metrics from an AFM file on disk. Callers pass a base name to standard_font_name, then pass its
 * result to standard_font_metrics. standard_font_metrics finds the file through kStands, and
 * read_afm fills in glyph widths by name, the built-in code-to-name table, ascent, descent and the
 * symbolic flag. Results, including failed loads, are cached for the process under one mutex, so
 * each file is read at most once.
 */
#include "export/pdf/standard_font_metrics.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace veskor::backend::exporting {
namespace {

constexpr const char* kMetricsDir = "/usr/share/fonts/type1/urw-base35/";

struct Stand {
  const char* standard;
  const char* afm;
};

// Pairs each standard name with the AFM file (minus ".afm") read for it from kMetricsDir.
// standard_font_metrics loads only the names listed here.
constexpr Stand kStands[] = {
    {"Helvetica", "NimbusSans-Regular"},         {"Helvetica-Bold", "NimbusSans-Bold"},
    {"Helvetica-Oblique", "NimbusSans-Italic"},  {"Helvetica-BoldOblique", "NimbusSans-BoldItalic"},
    {"Times-Roman", "NimbusRoman-Regular"},      {"Times-Bold", "NimbusRoman-Bold"},
    {"Times-Italic", "NimbusRoman-Italic"},      {"Times-BoldItalic", "NimbusRoman-BoldItalic"},
    {"Courier", "NimbusMonoPS-Regular"},         {"Courier-Bold", "NimbusMonoPS-Bold"},
    {"Courier-Oblique", "NimbusMonoPS-Italic"},  {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic"},
    {"Symbol", "StandardSymbolsPS"},             {"ZapfDingbats", "D050000L"},
};

// Keeps only lowercased letters and digits, so "Arial,BoldItalic" becomes "arialbolditalic" for
// the prefix and part checks in standard_font_name.
std::string folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::unique_ptr<StandardFontMetrics> read_afm(const std::string& afm_name) {
  std::ifstream in(std::string(kMetricsDir) + afm_name + ".afm");
  if (!in) return nullptr;
  auto metrics = std::make_unique<StandardFontMetrics>();
  metrics->afm_name = afm_name;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("C ", 0) == 0) {
      // C code ; WX width ; N name ; B ...
      int code = -1;
      double width = 0;
      std::string name;
      std::istringstream fields(line);
      std::string field;
      while (std::getline(fields, field, ';')) {
        std::istringstream words(field);
        std::string key;
        words >> key;
        if (key == "C") words >> code;
        else if (key == "WX") words >> width;
        else if (key == "N") words >> name;
      }
      // A character line with no N field is skipped. Without WX its width stays 0. Code -1 (an
      // unencoded glyph) still gets a width but no built-in slot.
      if (name.empty()) continue;
      metrics->widths[name] = width;
      if (code >= 0 && code < 256) metrics->builtin[code] = name;
    } else if (line.rfind("FontBBox ", 0) == 0) {
      std::istringstream words(line.substr(9));
      double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      // Requiring y1 > y0 rejects an inverted box. Values are thousandths of an em and are
      // clamped, so a top of 1500 gives an ascent of 1.2.
      if (words >> x0 >> y0 >> x1 >> y1 && y1 > y0) {
        metrics->ascent = std::min(y1 / 1000.0, 1.2);
        metrics->descent = std::max(y0 / 1000.0, -0.5);
      }
    } else if (line.rfind("EncodingScheme FontSpecific", 0) == 0) {
      metrics->symbolic = true;
    }
  }
  // A missing file, or one with no named character line, yields nullptr.
  if (metrics->widths.empty()) return nullptr;
  return metrics;
}

}  // namespace

std::string standard_font_name(std::string_view base_font) {
  if (!base_font.empty() && base_font.front() == '/') base_font.remove_prefix(1);
  // A subset tag (six capitals and a plus) is no part of the name.
  if (base_font.size() > 7 && base_font[6] == '+') base_font.remove_prefix(7);
  for (const Stand& s : kStands) {
    if (base_font == s.standard) return s.standard;
  }
  const std::string name = folded(base_font);
  if (name == "symbol" || name == "symbolmt") return "Symbol";
  if (name == "zapfdingbats" || name == "dingbats") return "ZapfDingbats";
  std::string family;
  if (name.rfind("helvetica", 0) == 0 || name.rfind("arial", 0) == 0) family = "Helvetica";
  else if (name.rfind("times", 0) == 0) family = "Times";
  else if (name.rfind("courier", 0) == 0) family = "Courier";
  else return "";
  // Narrow, black and light faces of these families get no standard name; an empty result means
  // none.
  if (contains(name, "narrow") || contains(name, "black") || contains(name, "light")) return "";
  const bool bold = contains(name, "bold");
  const bool italic = contains(name, "italic") || contains(name, "oblique");
  if (family == "Times") {
    if (bold && italic) return "Times-BoldItalic";
    if (bold) return "Times-Bold";
    if (italic) return "Times-Italic";
    return "Times-Roman";
  }
  if (bold && italic) return family + "-BoldOblique";
  if (bold) return family + "-Bold";
  if (italic) return family + "-Oblique";
  return family;
}

const StandardFontMetrics* standard_font_metrics(std::string_view standard_name) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<StandardFontMetrics>, std::less<>> loaded;
  const std::lock_guard<std::mutex> guard(lock);
  // A name that was looked up before returns its cached entry, which may be null.
  if (auto found = loaded.find(standard_name); found != loaded.end()) return found->second.get();
  std::unique_ptr<StandardFontMetrics> metrics;
  for (const Stand& s : kStands) {
    if (standard_name == s.standard) metrics = read_afm(s.afm);
  }
  const StandardFontMetrics* out = metrics.get();
  // The entry is stored even when metrics is null (a name outside kStands or an unreadable file),
  // so such a name is never read again.
  loaded.emplace(std::string(standard_name), std::move(metrics));
  return out;
}

}  // namespace veskor::backend::exporting
