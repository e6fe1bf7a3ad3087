/*
 * Wraps an in-memory ZIP document package for export, using libzip. The constructor opens the
 * bytes read-only to list entry names and to check the entry count against the extraction limits.
 * It then keeps an extraction::ZipArchive that reads single entries by name. with_replaced builds
 * a new archive in a libzip-owned buffer: it copies original entries in order, drops, replaces or
 * renames them where asked, and returns the finished bytes. bytes_ is a view, so the caller's
 * bytes must outlive the package.
 */
#include "export/zip_package.hpp"

#include <zip.h>

#include <algorithm>

#include "export/export_types.hpp"

namespace veskor::backend::exporting {
namespace {

// Owns a libzip source and the archive opened on it. The destructor discards the archive, so an
// unfinished archive is never written, and then frees our own source reference on every exit,
// including throws.
struct OpenZip {
  zip_source_t* source = nullptr;
  zip_t* archive = nullptr;
  ~OpenZip() {
    if (archive) zip_discard(archive);
    if (source) zip_source_free(source);
  }
};

// Opens `bytes` with the given libzip flags into `out`. On failure it throws, and anything already
// created in `out` is released by OpenZip's destructor.
void open_zip(std::string_view bytes, OpenZip& out, int flags) {
  zip_error_t error;
  zip_error_init(&error);
  // Flag 0 tells libzip not to free the buffer, so the memory stays the caller's.
  out.source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (out.source) {
    out.archive = zip_open_from_source(out.source, flags, &error);
    // The archive holds a reference of its own from here on; ours stays for
    // reading the rewritten bytes after the archive is closed.
    if (out.archive) zip_source_keep(out.source);
  }
  zip_error_fini(&error);
  if (!out.archive) throw ExportFailure(kExportFailed, "The document package could not be opened.");
}

// Reads the whole source into a string in 64 KiB chunks. A zero read ends the loop, and a negative
// read closes the source before throwing.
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
  // A negative count means libzip could not report the entries; it is rejected along with a count
  // over the limit.
  if (count < 0 || static_cast<std::size_t>(count) > limits.max_archive_entries) {
    throw ExportFailure(kExportFailed, "The document package holds too many entries.");
  }
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(zip.archive, static_cast<zip_uint64_t>(i), 0);
    // An entry whose name libzip cannot return is left out, so names_ can be shorter than count.
    if (name) names_.emplace_back(name);
  }
  extraction::ZipArchive::OpenStatus status;
  // A second, separate reader over the same bytes serves read(). It applies its own checks under
  // the same limits, so it can still refuse a package that libzip accepted.
  archive_ = extraction::ZipArchive::open(bytes, limits, status);
  if (!archive_) throw ExportFailure(kExportFailed, "The document package could not be opened.");
}

bool ZipPackage::contains(const std::string& name) const {
  return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::string ZipPackage::read(const std::string& name) {
  std::string out;
  // Any status other than Ok, such as a missing entry or a limit reached, becomes an
  // ExportFailure.
  if (archive_->read(name, out) != extraction::ZipRead::Ok) {
    throw ExportFailure(kExportFailed, "A part of the document package could not be read.");
  }
  return out;
}

std::string ZipPackage::with_replaced(const std::map<std::string, std::string>& contents,
                                      const std::set<std::string>& dropped,
                                      const std::map<std::string, std::string>& renamed) const {
  // With nothing to change, a copy of the original bytes is returned without opening libzip.
  if (contents.empty() && dropped.empty() && renamed.empty()) return std::string(bytes_);
  // Only replacements must name an existing entry. A name in `dropped` or `renamed` that is not in
  // the package is never matched and is silently ignored.
  for (const auto& [name, content] : contents) {
    if (!contains(name)) throw ExportFailure(kExportFailed, "A part of the document package is missing.");
  }
  // A new package is written entry by entry into a buffer that libzip
  // allocates and owns; the original is only ever read. (Rewriting in place
  // over a buffer of ours let libzip free that memory while the string
  // still owned it.) Kept entries are copied as they are stored (compressed
  // bytes, method, time and attributes), in their order, so empty entries, a
  // stored "mimetype" first and parts this export does not know come through
  // unchanged.
  OpenZip original;
  open_zip(bytes_, original, ZIP_RDONLY);
  OpenZip written;
  zip_error_t error;
  zip_error_init(&error);
  // An empty buffer source opened with ZIP_TRUNCATE gives a new, empty archive whose buffer libzip
  // fills when the archive is closed.
  written.source = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (written.source) {
    written.archive = zip_open_from_source(written.source, ZIP_TRUNCATE, &error);
    if (written.archive) zip_source_keep(written.source);
  }
  zip_error_fini(&error);
  if (!written.archive) throw ExportFailure(kExportFailed, "The document package could not be written.");

  const zip_int64_t count = zip_get_num_entries(original.archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(original.archive, index, 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!name || zip_stat_index(original.archive, index, 0, &stat) != 0) {
      throw ExportFailure(kExportFailed, "A part of the document package could not be read.");
    }
    // All three arguments are keyed by the original name, never by the written one.
    const auto new_name = renamed.find(name);
    const char* written_name = new_name == renamed.end() ? name : new_name->second.c_str();
    // A name listed twice is kept once, as readers see only the first.
    if (zip_name_locate(written.archive, written_name, 0) >= 0 || dropped.count(name)) continue;
    const auto replaced = contents.find(name);
    // Replacement contents point at the strings in `contents` (flag 0, so no free), and those
    // strings must live until zip_close. Kept entries are copied from the original archive's
    // stored data.
    zip_source_t* data = replaced != contents.end()
                             ? zip_source_buffer(written.archive, replaced->second.data(), replaced->second.size(), 0)
                             : zip_source_zip(written.archive, original.archive, index, 0, 0, -1);
    if (!data) throw ExportFailure(kExportFailed, "A part of the document package could not be copied.");
    const zip_int64_t added = zip_file_add(written.archive, written_name, data, ZIP_FL_ENC_UTF_8);
    if (added < 0) {
      // zip_file_add failed, so the archive did not take the source, and it is freed here.
      zip_source_free(data);
      throw ExportFailure(kExportFailed, "A part of the document package could not be copied.");
    }
    const auto at = static_cast<zip_uint64_t>(added);
    // A kept entry keeps its original method. A replaced entry gets libzip's default unless the
    // original was stored uncompressed, in which case it stays stored.
    const bool stored = (stat.valid & ZIP_STAT_COMP_METHOD) && stat.comp_method == ZIP_CM_STORE;
    if (replaced == contents.end() && (stat.valid & ZIP_STAT_COMP_METHOD)) {
      zip_set_file_compression(written.archive, at, static_cast<zip_int32_t>(stat.comp_method), 0);
    } else if (stored) {
      zip_set_file_compression(written.archive, at, ZIP_CM_STORE, 0);
    }
    // Modification time and external attributes are copied when the original reports them. The
    // setters' results are not checked.
    if (stat.valid & ZIP_STAT_MTIME) zip_file_set_mtime(written.archive, at, stat.mtime, 0);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(original.archive, index, 0, &system, &attributes) == 0) {
      zip_file_set_external_attributes(written.archive, at, 0, system, attributes);
    }
  }
  // Closing writes everything into the buffer source and frees the archive handle, so the handle
  // is cleared to keep the destructor from discarding it again.
  if (zip_close(written.archive) != 0) throw ExportFailure(kExportFailed, "The document package could not be written.");
  written.archive = nullptr;
  // The reference kept on the source outlives the close and now holds the finished package.
  return read_source(written.source);
}

}  // namespace veskor::backend::exporting
