/*
 * Recognises password-protected office files before their text is read: an OOXML candidate by the
 * signature and stream names of a compound file, an ODF package by its manifest. Each check gives
 * a PASSWORD_PROTECTED failure or nothing, and on nothing the caller goes on with normal
 * extraction.
 */
#include "extraction/office_protection.hpp"

#include <pugixml.hpp>

#include <cstring>
#include <string>

namespace veskor::backend::extraction {
namespace {

constexpr std::string_view kCompoundFileMagic{"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8};

// A stream name as a compound file's directory stores it (UTF-16LE).
std::string utf16le(std::string_view ascii) {
  // Each ASCII character is followed by a zero byte: "Ab" becomes 'A', 0, 'b', 0.
  std::string out;
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

bool local_named(const pugi::xml_node& node, const char* local) {
  const char* name = node.name();
  const char* colon = std::strrchr(name, ':');
  return std::strcmp(colon ? colon + 1 : name, local) == 0;
}

ExtractionResult password_protected() {
  return ExtractionResult::fail(kPasswordProtected, "The document is password-protected.");
}

}  // namespace

std::optional<ExtractionResult> encrypted_ooxml(std::string_view bytes) {
  if (bytes.substr(0, kCompoundFileMagic.size()) != kCompoundFileMagic) return std::nullopt;
  // The stream names are searched for anywhere in the file's bytes, without reading the compound
  // file's directory.
  if (bytes.find(utf16le("EncryptedPackage")) != std::string_view::npos ||
      bytes.find(utf16le("EncryptionInfo")) != std::string_view::npos) {
    return password_protected();
  }
  return std::nullopt;
}

std::optional<ExtractionResult> encrypted_odf(ZipArchive& archive) {
  std::string xml;
  // A missing or malformed manifest is not taken as protection; find_node then searches the whole
  // manifest tree.
  if (archive.read("META-INF/manifest.xml", xml) != ZipRead::Ok) return std::nullopt;
  pugi::xml_document manifest;
  if (!manifest.load_buffer(xml.data(), xml.size())) return std::nullopt;
  const pugi::xml_node found = manifest.find_node([](const pugi::xml_node& node) {
    return node.type() == pugi::node_element && local_named(node, "encryption-data");
  });
  if (found) return password_protected();
  return std::nullopt;
}

}  // namespace veskor::backend::extraction
