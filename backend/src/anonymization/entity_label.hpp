#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veskor::backend::anonymization {

// A label of the project's own for one entity: placeholders of the entity
// with type `pii_type` and a surface equal to `surface` once both are
// normalised (normalize_surface) carry `label` instead of the type's label.
struct LabelOverride {
  std::string id;
  std::string pii_type;
  std::string surface;
  std::string label;
};

// The override that applies to an entity, or none. Overrides are unique per
// entity; should two apply, the first wins.
const LabelOverride* find_override(const std::vector<LabelOverride>& overrides,
                                   std::string_view pii_type, std::string_view surface);

// The label of an entity whose leading finding is of `pii_type` with
// `custom_label`, `surface` its value: the override's, else (OTHER) its
// custom label in label form, else the type's label.
std::string entity_label(std::string_view pii_type, const std::optional<std::string>& custom_label,
                         std::string_view surface, const std::vector<LabelOverride>& overrides);

// Why a label is refused; the text goes into the error's detail.
struct LabelRefusal {
  std::string reason;  // "label_invalid" or "label_reserved"
};

// Checks a label as the user typed it: put into label form (placeholder_label
// to_label), then it must not be a built-in type name or default label.
std::variant<std::string, LabelRefusal> check_override_label(std::string_view typed);

}  // namespace veskor::backend::anonymization
