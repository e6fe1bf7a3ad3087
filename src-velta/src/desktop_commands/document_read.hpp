#pragma once
// Reading a picked document: only a regular file of at most 1 GiB, granted to
// the file-system scope, with a supported extension; answered as raw bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lib/outcome.hpp"
#include "lib/app_state.hpp"
#include "velta/invoke.hpp"
#include "velta/plugins/fs_scope.hpp"

namespace veskor {

inline constexpr std::uint64_t kMaxDocumentBytes = 1024ull * 1024 * 1024;

// The document's bytes, or the first failed test's message.
velta::Answer read_document_file(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                 const std::string& path, const velta::FsScope* scope);

// Reads the whole file into one buffer sized from its metadata, noticing a
// file that grew past `limit` bytes without reading all of it. With
// `expected`, the file opened must be that one (device and inode).
Outcome<std::vector<std::uint8_t>> read_document_bytes(const std::filesystem::path& path,
                                                       std::uint64_t limit = kMaxDocumentBytes,
                                                       std::optional<velta::FileIdentity> expected = std::nullopt);

}  // namespace veskor
