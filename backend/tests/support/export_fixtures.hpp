#pragma once

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "export/export_types.hpp"
#include "extraction/text_encoding.hpp"

namespace veskor::backend::testing {

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

// A ZIP archive written in memory with the entries in the given order.
inline std::string zip_of(const ZipEntries& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  EXPECT_NE(archive, nullptr);
  zip_source_keep(buffer);
  for (const auto& [name, content] : entries) {
    zip_source_t* data = zip_source_buffer(archive, content.data(), content.size(), 0);
    EXPECT_GE(zip_file_add(archive, name.c_str(), data, ZIP_FL_OVERWRITE), 0);
  }
  EXPECT_EQ(zip_close(archive), 0);
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// One entry of an archive held in memory; empty when it is missing.
inline std::string zip_entry(const std::string& archive_bytes, const std::string& name) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    return {};
  }
  std::string out;
  if (zip_file_t* file = zip_fopen(archive, name.c_str(), 0)) {
    char buffer[4096];
    for (zip_int64_t got; (got = zip_fread(file, buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<std::size_t>(got));
    zip_fclose(file);
  }
  zip_discard(archive);
  return out;
}

// The replacement of the n-th (from 0) occurrence of `surface` in `text`,
// with UTF-16 offsets as the anonymization records them.
inline exporting::Replacement replacement_of(std::string_view text, const std::string& surface,
                                             const std::string& placeholder, int nth = 0) {
  std::size_t at = text.find(surface);
  for (int i = 0; i < nth && at != std::string_view::npos; ++i) at = text.find(surface, at + 1);
  EXPECT_NE(at, std::string_view::npos) << surface;
  if (at == std::string_view::npos) return {};
  const std::size_t start = extraction::utf16_length(text.substr(0, at));
  return {surface, placeholder, start, start + extraction::utf16_length(surface)};
}

// The text with the replacements (ordered, non-overlapping) made, as the
// anonymized text reads.
inline std::string anonymized(std::string_view text, const std::vector<exporting::Replacement>& replacements) {
  std::string out;
  std::size_t at = 0;  // bytes
  for (const auto& r : replacements) {
    // Find the byte offset of the UTF-16 start by walking.
    std::size_t units = 0;
    std::size_t byte = 0;
    while (units < r.start) {
      const auto lead = static_cast<unsigned char>(text[byte]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      units += length == 4 ? 2 : 1;
      byte += length;
    }
    out.append(text.substr(at, byte - at));
    out += r.placeholder;
    at = byte + r.original.size();
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace veskor::backend::testing
