/*
 * Decides which files count as readable documents and gathers them from one folder for the
 * pickers. Requested extension lists are normalised against kSupportedDocumentExtensions, and
 * is_supported_document checks one path against such a list by name, encoding, extension and file
 * type. list_supported_documents reads a directory with opendir and readdir, keeps the entries
 * that pass that check, sorts them by name bytes and refuses more than kMaxFolderDocuments.
 * picked_document and picked_documents_json turn the chosen paths into size records and their JSON
 * array.
 */
#include "desktop_commands/supported_documents.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

#include "desktop_commands/path_text.hpp"
#include "lib/host_files.hpp"

namespace veskor {

namespace {

// Only A to Z change, and every other byte, including each byte of a multi-byte UTF-8 character,
// is copied as it is, so "PDF" becomes "pdf" but "É" is left alone.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool valid_utf8(std::string_view text) { return lossy_utf8(text) == text; }

// The next supported entry of an open listing, joined to its folder.
std::optional<std::filesystem::path> next_supported_document(DIR* listing, const std::filesystem::path& folder,
                                                             const std::vector<std::string>& allowed) {
  // Entries that fail is_supported_document are passed over, so one call may read many entries; a
  // null from readdir ends the listing and answers none.
  while (const dirent* entry = ::readdir(listing)) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::filesystem::path candidate = folder / std::string(name);
    if (is_supported_document(candidate, allowed)) return candidate;
  }
  return std::nullopt;
}

}  // namespace

Outcome<std::vector<std::string>> normalize_document_extensions(const std::vector<std::string>& requested) {
  using Out = Outcome<std::vector<std::string>>;
  if (requested.empty()) return Out::fail(kNoExtensions);
  std::vector<std::string> out;
  for (const auto& entry : requested) {
    std::string_view text = trim_unicode_whitespace(entry);
    while (!text.empty() && text.front() == '.') text.remove_prefix(1);
    // Leading dots are already gone here, so " .PDF" and "pdf" both become "pdf". The first
    // unsupported entry fails the whole request, and a later repeat is dropped by the find below.
    std::string extension = ascii_lower(text);
    if (!is_supported_extension(extension)) return Out::fail(kUnsupportedExtension);
    if (std::find(out.begin(), out.end(), extension) == out.end()) out.push_back(std::move(extension));
  }
  return Out::ok(std::move(out));
}

std::optional<std::string_view> name_extension(std::string_view name) {
  const auto dot = name.rfind('.');
  // A dot at index 0 marks a hidden name, not an extension, so ".bashrc" has none, "a.tar.gz"
  // answers "gz" and "notes." answers an empty extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool is_supported_extension(std::string_view extension) {
  return std::find(kSupportedDocumentExtensions.begin(), kSupportedDocumentExtensions.end(), extension) !=
         kSupportedDocumentExtensions.end();
}

bool is_supported_document(const std::filesystem::path& path, const std::vector<std::string>& allowed) {
  const std::string name = path.filename().native();
  if (name.empty() || name == "." || name == "..") return false;
  if (!valid_utf8(name)) return false;
  if (name.starts_with('.') || name.starts_with("~$")) return false;
  auto extension = name_extension(name);
  if (!extension) return false;
  const std::string lowered = ascii_lower(*extension);
  // Both sides are lowered, so the allowed list need not be normalised first: an allowed "PDF"
  // matches "report.Pdf".
  const bool listed = std::any_of(allowed.begin(), allowed.end(),
                                  [&](const std::string& a) { return ascii_lower(a) == lowered; });
  if (!listed) return false;
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a regular file is refused, and so is any
  // path lstat fails on.
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

Outcome<std::vector<std::filesystem::path>> list_supported_documents(const std::filesystem::path& folder,
                                                                   const std::vector<std::string>& allowed) {
  using Out = Outcome<std::vector<std::filesystem::path>>;
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
  if (!listing) return Out::fail(kFolderUnreadable);
  std::vector<std::filesystem::path> documents;
  while (auto next = next_supported_document(listing.get(), folder, allowed)) documents.push_back(std::move(*next));
  // One folder: path order is the byte order of the names.
  std::sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) {
    // Comparing the native name strings orders them by byte, so "B.pdf" comes before "a.pdf".
    return a.filename().native() < b.filename().native();
  });
  // The cap is checked only after the whole folder is read and sorted, so a folder with 201
  // matches fails outright rather than answering its first 200.
  if (documents.size() > kMaxFolderDocuments)
    return Out::fail("the folder holds more than " + std::to_string(kMaxFolderDocuments) +
                     " documents; move a subset into its own folder");
  return Out::ok(std::move(documents));
}

PickedDocument picked_document(const std::filesystem::path& path) {
  struct stat info {};
  const std::uint64_t size = ::stat(path.c_str(), &info) == 0 ? std::uint64_t(info.st_size) : 0;
  return PickedDocument{path_text(path), size};
}

nlohmann::json picked_documents_json(const std::vector<PickedDocument>& documents) {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& d : documents) list.push_back({{"path", d.path}, {"size_bytes", d.size_bytes}});
  return list;
}

}  // namespace veskor
