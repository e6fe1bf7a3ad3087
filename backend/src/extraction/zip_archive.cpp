/*
 * Opens a ZIP held in memory with libzip and hands out its entries under a byte budget. open()
 * checks the entry count against ExtractionLimits before building a ZipArchive that owns the
 * libzip handle and starts with max_uncompressed_bytes. Each read() subtracts the bytes it
 * actually inflates from that one budget, so the cap covers all reads of an archive together.
 * zip_open_failure and zip_read_failure turn the statuses into the ExtractionResult a caller
 * answers with.
 */
#include "extraction/zip_archive.hpp"

#include <zip.h>

namespace veskor::backend::extraction {

std::unique_ptr<ZipArchive> ZipArchive::open(std::string_view bytes, const ExtractionLimits& limits,
                                             OpenStatus& status) {
  // NotZip is set first so every early return reports it; only the entry-count check below picks
  // another failure.
  status = OpenStatus::NotZip;
  zip_error_t error;
  zip_error_init(&error);
  // With a zero free flag libzip reads the caller's buffer in place and never frees it, so `bytes`
  // must stay alive as long as the returned ZipArchive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return nullptr;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!archive) {
    // When zip_open_from_source fails the source still belongs to the caller and is freed here; on
    // success the archive owns it.
    zip_source_free(source);
    return nullptr;
  }
  const zip_int64_t entries = zip_get_num_entries(archive, 0);
  // A negative count means the directory could not be read; it is tested before the cast so it
  // cannot wrap into a huge size_t.
  if (entries < 0 || static_cast<std::size_t>(entries) > limits.max_archive_entries) {
    zip_discard(archive);
    status = entries < 0 ? OpenStatus::NotZip : OpenStatus::TooManyEntries;
    return nullptr;
  }
  status = OpenStatus::Ok;
  // The constructor is private, so the object is built with new rather than make_unique.
  return std::unique_ptr<ZipArchive>(new ZipArchive(archive, limits.max_uncompressed_bytes));
}

// zip_discard closes without writing anything back, which fits the read-only open.
ZipArchive::~ZipArchive() { zip_discard(archive_); }

bool ZipArchive::contains(const std::string& name) const {
  return zip_name_locate(archive_, name.c_str(), 0) >= 0;
}

std::vector<std::string> ZipArchive::names() const {
  std::vector<std::string> out;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    if (const char* name = zip_get_name(archive_, static_cast<zip_uint64_t>(i), 0)) out.emplace_back(name);
  }
  return out;
}

// On any result but Ok, out is left empty; chunks already inflated before a failure stay
// subtracted from the budget.
ZipRead ZipArchive::read(const std::string& name, std::string& out) {
  out.clear();
  const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
  if (index < 0) return ZipRead::Missing;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &stat) != 0) return ZipRead::Corrupt;
  // Only an encryption method libzip reports is trusted; without that field the entry is read
  // normally.
  if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
    return ZipRead::Encrypted;
  }
  // The declared size is only a hint; the bytes actually inflated are counted.
  if ((stat.valid & ZIP_STAT_SIZE) && stat.size > budget_left_) return ZipRead::TooLarge;
  zip_file_t* file = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
  if (!file) return ZipRead::Corrupt;
  char buffer[64 * 1024];
  ZipRead result = ZipRead::Ok;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) { result = ZipRead::Corrupt; break; }
    if (got == 0) break;
    // A chunk that would overrun the budget stops the read before it is appended: with 10 bytes
    // left, a 64 KiB chunk ends in TooLarge.
    if (static_cast<std::size_t>(got) > budget_left_) { result = ZipRead::TooLarge; break; }
    budget_left_ -= static_cast<std::size_t>(got);
    out.append(buffer, static_cast<std::size_t>(got));
  }
  zip_fclose(file);
  if (result != ZipRead::Ok) out.clear();
  return result;
}

// Every status other than TooManyEntries, Ok included, gives the generic not-a-package failure.
ExtractionResult zip_open_failure(ZipArchive::OpenStatus status) {
  if (status == ZipArchive::OpenStatus::TooManyEntries) {
    return ExtractionResult::fail(kDocumentTooLarge, "The archive holds too many entries.");
  }
  return ExtractionResult::fail(kExtractionFailed, "The file is not a readable document package.");
}

ExtractionResult zip_read_failure(ZipRead status) {
  switch (status) {
    case ZipRead::TooLarge:
      return ExtractionResult::fail(kDocumentTooLarge, "The document unpacks to more data than can be processed.");
    case ZipRead::Encrypted:
      return ExtractionResult::fail(kPasswordProtected, "The document is password-protected.");
    case ZipRead::Missing:
      return ExtractionResult::fail(kExtractionFailed, "The document package lacks its main part.");
    // Corrupt and Ok both land here.
    default:
      return ExtractionResult::fail(kExtractionFailed, "The document package is damaged.");
  }
}

}  // namespace veskor::backend::extraction
