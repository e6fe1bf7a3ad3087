#include "export/zip_package.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "export/export_types.hpp"

namespace veskor::backend::exporting {
namespace {

struct OpenZip {
  zip_source_t* source = nullptr;
  zip_t* archive = nullptr;
  ~OpenZip() {
    if (archive) zip_discard(archive);
    if (source) zip_source_free(source);
  }
};

void open_zip(std::string_view bytes, OpenZip& out, int flags) {
  zip_error_t error;
  zip_error_init(&error);
  if (flags & ZIP_RDONLY) {
    out.source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  } else if (void* owned = std::malloc(std::max<std::size_t>(bytes.size(), 1))) {
    // A source that is written to may hand parts of its first buffer on to
    // the written archive and free them with it, so it must own that buffer.
    std::memcpy(owned, bytes.data(), bytes.size());
    out.source = zip_source_buffer_create(owned, bytes.size(), 1, &error);
    if (!out.source) std::free(owned);
  }
  if (out.source) {
    out.archive = zip_open_from_source(out.source, flags, &error);
    // The archive holds a reference of its own from here on; ours stays for
    // reading the rewritten bytes after the archive is closed.
    if (out.archive) zip_source_keep(out.source);
  }
  zip_error_fini(&error);
  if (!out.archive) throw ExportFailure(kExportFailed, "The document package could not be opened.");
}

std::string read_source(zip_source_t* source) {
  if (zip_source_open(source) != 0) throw ExportFailure(kExportFailed, "The rewritten package could not be read.");
  std::string out;
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_source_read(source, buffer, sizeof buffer);
    if (got < 0) {
      zip_source_close(source);
      throw ExportFailure(kExportFailed, "The rewritten package could not be read.");
    }
    if (got == 0) break;
    out.append(buffer, static_cast<std::size_t>(got));
  }
  zip_source_close(source);
  return out;
}

}  // namespace

ZipPackage::ZipPackage(std::string_view bytes) : bytes_(bytes) {
  OpenZip zip;
  open_zip(bytes, zip, ZIP_RDONLY);
  const zip_int64_t count = zip_get_num_entries(zip.archive, 0);
  const extraction::ExtractionLimits limits;
  if (count < 0 || static_cast<std::size_t>(count) > limits.max_archive_entries) {
    throw ExportFailure(kExportFailed, "The document package holds too many entries.");
  }
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip.archive, static_cast<zip_uint64_t>(i), 0);
    if (name) names_.emplace_back(name);
  }
  extraction::ZipArchive::OpenStatus status;
  archive_ = extraction::ZipArchive::open(bytes, limits, status);
  if (!archive_) throw ExportFailure(kExportFailed, "The document package could not be opened.");
}

bool ZipPackage::contains(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::string ZipPackage::read(const std::string& name) {
  std::string out;
  if (archive_->read(name, out) != extraction::ZipRead::Ok) {
    throw ExportFailure(kExportFailed, "A part of the document package could not be read.");
  }
  return out;
}

std::string ZipPackage::with_replaced(const std::map<std::string, std::string>& contents) const {
  if (contents.empty()) return std::string(bytes_);
  OpenZip zip;
  open_zip(bytes_, zip, 0);
  for (const auto& [name, content] : contents) {
    const zip_int64_t index = zip_name_locate(zip.archive, name.c_str(), 0);
    if (index < 0) throw ExportFailure(kExportFailed, "A part of the document package is missing.");
    zip_source_t* data = zip_source_buffer(zip.archive, content.data(), content.size(), 0);
    if (!data || zip_file_replace(zip.archive, static_cast<zip_uint64_t>(index), data, 0) != 0) {
      if (data) zip_source_free(data);
      throw ExportFailure(kExportFailed, "A part of the document package could not be replaced.");
    }
  }
  if (zip_close(zip.archive) != 0) throw ExportFailure(kExportFailed, "The document package could not be written.");
  zip.archive = nullptr;
  return read_source(zip.source);
}

}  // namespace veskor::backend::exporting
