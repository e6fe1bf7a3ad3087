#pragma once
// The documents the application reads: the nine supported extensions, the
// page's extension lists, the supported documents of one folder, and the
// record the multi-document pickers answer.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/outcome.hpp"

namespace veskor {

inline constexpr std::array<std::string_view, 9> kSupportedDocumentExtensions{
    "pdf", "docx", "txt", "csv", "rtf", "odt", "xlsx", "eml", "msg"};
inline constexpr std::size_t kMaxFolderDocuments = 200;

inline constexpr const char* kNoExtensions = "at least one document extension is required";
inline constexpr const char* kUnsupportedExtension = "unsupported document extension";
inline constexpr const char* kFolderUnreadable = "the folder could not be read";

// Trimmed, leading dots removed, ASCII lower case, each one of the nine, no
// duplicates, in order of first appearance; never empty.
Outcome<std::vector<std::string>> normalize_document_extensions(const std::vector<std::string>& requested);

// The extension of a file name: the text after its last ".", where that "."
// is not the name's first character; none without one.
std::optional<std::string_view> name_extension(std::string_view name);

bool is_supported_extension(std::string_view extension);

// A visible, regular (not linked) file whose extension is in `allowed`.
bool is_supported_document(const std::filesystem::path& path, const std::vector<std::string>& allowed);

// The supported documents directly inside `folder`, in byte order of their
// names; at most kMaxFolderDocuments of them.
Outcome<std::vector<std::filesystem::path>> list_supported_documents(const std::filesystem::path& folder,
                                                                   const std::vector<std::string>& allowed);

struct PickedDocument {
  std::string path;  // path text
  std::uint64_t size_bytes = 0;
};

// The record for `path`; size_bytes follows links and is 0 when unreadable.
PickedDocument picked_document(const std::filesystem::path& path);

// [{"path":...,"size_bytes":...},...]
nlohmann::json picked_documents_json(const std::vector<PickedDocument>& documents);

}  // namespace veskor
