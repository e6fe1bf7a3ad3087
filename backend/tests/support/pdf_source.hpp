#pragma once

// A PDF made ready for export as the service makes it: its text read as an
// upload reads it, and every place of one value replaced by a placeholder.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "export/export_types.hpp"
#include "export_fixtures.hpp"
#include "extraction/extract.hpp"

namespace veskor::backend::testing {

struct PdfSource {
  std::string bytes, text;
  ReplacedPlaces replaced;
  exporting::ExportSource source() const {
    return {bytes, "source.pdf", "application/pdf", text, replaced.anonymized, replaced.replacements};
  }
};

inline PdfSource pdf_source(std::string bytes, const std::string& value, const std::string& placeholder) {
  PdfSource out;
  out.bytes = std::move(bytes);
  const auto read = extraction::extract(out.bytes, "source.pdf", "application/pdf");
  EXPECT_TRUE(read.ok());
  if (!read.ok()) return out;
  out.text = read.document().text;
  std::vector<std::pair<std::size_t, std::size_t>> places;
  for (std::size_t at = out.text.find(value); at != std::string::npos; at = out.text.find(value, at + 1)) {
    places.emplace_back(at, at + value.size());
  }
  EXPECT_FALSE(places.empty()) << value;
  out.replaced = replace_places(out.text, places, placeholder);
  return out;
}

}  // namespace veskor::backend::testing
