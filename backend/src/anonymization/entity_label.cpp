/*
 * Picks the label an entity's placeholders carry and checks labels the user types. A per-entity
 * override found by type and normalised surface wins, then an OTHER finding's custom label, then
 * the type's default; a typed label passes only in label form and when not reserved.
 */
#include "anonymization/entity_label.hpp"

#include "anonymization/placeholder_label.hpp"
#include "anonymization/surface.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::anonymization {

const LabelOverride* find_override(const std::vector<LabelOverride>& overrides,
                                   std::string_view pii_type, std::string_view surface) {
  // Normalised once here, while each candidate's surface is normalised at its comparison, so the
  // match ignores whatever normalize_surface folds away.
  const std::string wanted = normalize_surface(surface);
  for (const LabelOverride& candidate : overrides) {
    if (candidate.pii_type == pii_type && normalize_surface(candidate.surface) == wanted) {
      return &candidate;
    }
  }
  return nullptr;
}

std::string entity_label(std::string_view pii_type, const std::optional<std::string>& custom_label,
                         std::string_view surface, const std::vector<LabelOverride>& overrides) {
  if (const LabelOverride* found = find_override(overrides, pii_type, surface)) return found->label;
  // A custom label that to_label cannot put into label form is dropped, and the type's default
  // label is used instead.
  if (pii_type == "OTHER" && custom_label) {
    if (auto label = to_label(*custom_label)) return *label;
  }
  return default_label(pii_type);
}

std::variant<std::string, LabelRefusal> check_override_label(std::string_view typed) {
  // Surrounding Unicode whitespace is trimmed before to_label judges the label.
  std::optional<std::string> label = to_label(util::trim_unicode_whitespace(typed));
  if (!label) return LabelRefusal{"label_invalid"};
  if (is_reserved_label(*label)) return LabelRefusal{"label_reserved"};
  return *label;
}

}  // namespace veskor::backend::anonymization
