/*
 * Maps PII type codes to the labels their placeholders carry, tells whether a label is already
 * taken by a built-in type, turns free text into label form, and formats placeholders.
 * kShortLabels feeds both default_label and is_reserved_label, so a short label added there is
 * reserved at once.
 */
#include "anonymization/placeholder_label.hpp"

#include <array>
#include <utility>

#include "detection/pii_types.hpp"

namespace veskor::backend::anonymization {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kShortLabels = {{
    {"ID_CARD", "ID"},
    {"IP_ADDRESS", "IP"},
    {"ORGANIZATION", "ORG"},
    {"CASE_NUMBER", "CASE"},
    {"LICENSE_PLATE", "PLATE"},
    {"VAT_ID", "VAT"},
}};

constexpr std::size_t kMinLabel = 2;
constexpr std::size_t kMaxLabel = 24;

// Two-byte UTF-8 letters spelled out in label form.
std::optional<std::string_view> spelled_out(unsigned char first, unsigned char second) {
  // Any other lead byte, or a second byte not listed, makes to_label reject the whole text.
  if (first != 0xC3) return std::nullopt;
  switch (second) {
    case 0x84:
    case 0xA4:
      return "AE";  // Ä ä
    case 0x96:
    case 0xB6:
      return "OE";  // Ö ö
    case 0x9C:
    case 0xBC:
      return "UE";  // Ü ü
    case 0x9F:
      return "SS";  // ß
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string default_label(std::string_view pii_type) {
  for (const auto& [code, label] : kShortLabels) {
    if (code == pii_type) return std::string(label);
  }
  // A known code without a short form is its own label; any unknown code falls back to OTHER.
  if (detection::is_pii_type(pii_type)) return std::string(pii_type);
  return "OTHER";
}

bool is_reserved_label(std::string_view label) {
  if (detection::is_pii_type(label)) return true;
  for (const auto& entry : kShortLabels) {
    if (entry.second == label) return true;
  }
  return false;
}

std::optional<std::string> to_label(std::string_view text) {
  std::string label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') {
      label.push_back(static_cast<char>(c - 'a' + 'A'));
    } else if ((c >= 'A' && c <= 'Z') || c == '_') {
      label.push_back(static_cast<char>(c));
    } else if (i + 1 < text.size()) {
      auto letters = spelled_out(c, static_cast<unsigned char>(text[i + 1]));
      if (!letters) return std::nullopt;
      label += *letters;
      ++i;
    } else {
      // A stray last byte has no partner byte, so the text is rejected.
      return std::nullopt;
    }
  }
  // Length is measured after spelling out, so the two bytes of "Ö" give "OE", which is long
  // enough.
  if (label.size() < kMinLabel || label.size() > kMaxLabel) return std::nullopt;
  // Only a leading underscore can fail here: "_X" is rejected.
  if (label.front() < 'A' || label.front() > 'Z') return std::nullopt;
  return label;
}

// placeholder_for("ORG", 3) gives "[ORG_3]".
std::string placeholder_for(std::string_view label, long long number) {
  return "[" + std::string(label) + "_" + std::to_string(number) + "]";
}

}  // namespace veskor::backend::anonymization
