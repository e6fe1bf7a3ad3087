#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/extracted_document.hpp"

struct zip;

namespace veskor::backend::extraction {

enum class ZipRead { Ok, Missing, TooLarge, Corrupt, Encrypted };

// A ZIP container held in memory, read with a budget: the number of entries
// and the total of uncompressed bytes handed out are capped, so a small file
// that inflates to gigabytes stops at the cap instead of filling memory.
class ZipArchive {
 public:
  enum class OpenStatus { Ok, NotZip, TooManyEntries };

  static std::unique_ptr<ZipArchive> open(std::string_view bytes, const ExtractionLimits& limits,
                                          OpenStatus& status);
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool contains(const std::string& name) const;
  // The entry names in the order of the central directory.
  std::vector<std::string> names() const;
  // Reads one entry whole into out; the bytes count against the budget.
  ZipRead read(const std::string& name, std::string& out);

 private:
  ZipArchive(zip* archive, std::size_t budget) : archive_(archive), budget_left_(budget) {}
  zip* archive_;
  std::size_t budget_left_;
};

// The error a document answers when its container cannot be read.
ExtractionResult zip_open_failure(ZipArchive::OpenStatus status);
ExtractionResult zip_read_failure(ZipRead status);

}  // namespace veskor::backend::extraction
