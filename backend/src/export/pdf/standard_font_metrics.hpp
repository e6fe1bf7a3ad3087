#pragma once

#include <map>
#include <string>
#include <string_view>

// The glyph widths of the fourteen standard PDF fonts, which a PDF may use
// without embedding them or giving their widths. Read at run time from the
// metric (.afm) files of the URW base 35 fonts that stand in for them.
namespace veskor::backend::exporting {

struct StandardFontMetrics {
  std::string afm_name;                  // the URW font standing in, e.g. "NimbusSans-Bold"
  std::map<std::string, double> widths;  // glyph name -> width in thousandths of an em
  std::map<int, std::string> builtin;    // the font's own encoding: code -> glyph name
  double ascent = 0.718, descent = -0.207;  // in ems
  bool symbolic = false;                 // Symbol and ZapfDingbats: their own encoding only
};

// The standard font a base font name stands for ("Helvetica-Bold",
// "Arial,Bold", "TimesNewRomanPS-BoldMT", ...), its canonical name of the
// fourteen; empty when it names none of them.
std::string standard_font_name(std::string_view base_font);

// The metrics of a canonical standard font name; nullptr when its metric
// file cannot be read. Loaded once per process.
const StandardFontMetrics* standard_font_metrics(std::string_view standard_name);

}  // namespace veskor::backend::exporting
