#pragma once

#include <optional>
#include <string_view>

#include "extraction/extracted_document.hpp"
#include "extraction/zip_archive.hpp"

namespace veskor::backend::extraction {

// How office files show that they are password-protected: an encrypted OOXML
// document is not a ZIP package at all but a compound (OLE) file holding an
// "EncryptionInfo" and an "EncryptedPackage" stream; an encrypted ODF package
// lists encryption data for its parts in META-INF/manifest.xml.

// The refusal of a file that is a compound file instead of a package:
// PASSWORD_PROTECTED when it holds an encrypted package, otherwise nothing.
std::optional<ExtractionResult> encrypted_ooxml(std::string_view bytes);

// PASSWORD_PROTECTED when the package's manifest lists encryption data.
std::optional<ExtractionResult> encrypted_odf(ZipArchive& archive);

}  // namespace veskor::backend::extraction
