#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/export_types.hpp"
#include "export/text_spans.hpp"

// Link targets (an e-mail's HTML links, an RTF field's instruction, an office
// document's hyperlink target) write a value percent-encoded, and a person
// often by one part of the name ("?user=Kowalczyk"). The writers replace
// values there in every such form, and the check reads targets with their
// escapes undone and looks for the same parts.
namespace veskor::backend::exporting {

// The surfaces with their percent-encoded forms added (a space as "%20" and
// as "+", the query form), each replaced by the placeholder in the same
// encoding.
std::vector<SurfaceReplacement> with_url_forms(const std::vector<SurfaceReplacement>& surfaces);

// The text percent-encoded as a URL writes it (unreserved characters as they
// are; a space as "+" in the query form, else as "%20").
std::string percent_encoded(std::string_view text, bool space_as_plus = false);

// Percent escapes undone, as a link target reads to a person.
std::string unescaped(const std::string& text);

// What a link target's values are replaced with: every replaced surface and
// the name parts (given names, family name) of every replaced person, each
// by that person's placeholder, with their percent-encoded forms; longest first.
std::vector<SurfaceReplacement> link_target_surfaces(const ExportSource& source);

// Where the surfaces stand in a link target, found as the check finds them
// (export/value_matcher.hpp); non-overlapping, in order.
std::vector<ByteSpan> find_in_link_target(std::string_view text, const std::vector<SurfaceReplacement>& surfaces);

// The values a link target must not hold: every original the check looks
// for, and the name parts of every person among them.
std::vector<std::string> link_target_values(const ExportSource& source);

}  // namespace veskor::backend::exporting
