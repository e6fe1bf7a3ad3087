/*
 * Tests the helpers that place replacements into exported text. byte_spans turns UTF-16 offsets
 * into UTF-8 byte ranges and refuses any set it cannot place exactly. surfaces_of and
 * find_surfaces match whole words, trying the longest surface first. TextMap splits edits over the
 * runs a text was assembled from, and searchable folds text for comparison.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "export/surface_search.hpp"
#include "export/text_map.hpp"
#include "export/text_spans.hpp"

namespace veskor::backend::exporting {
namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// Turns the spans into plain pairs for comparison; a refused set stays nullopt.
std::optional<Spans> bytes_of(const std::string& text, const std::vector<Replacement>& replacements) {
  const auto spans = byte_spans(text, replacements);
  if (!spans) return std::nullopt;
  Spans out;
  for (const auto& s : *spans) out.emplace_back(s.begin, s.end);
  return out;
}

TEST(ExportSpans, Utf16OffsetsBecomeByteOffsetsOrAreRefused) {
  // Worked numbers: the first "Max" is at units 3 to 6, behind 2 emoji units and a space, which is
  // 4 plus 1 bytes, so bytes 5 to 8. The second is at units 9 to 12, which is bytes 12 to 15.
  const std::string text = "\U0001F600 Max \u00fc Max";  // emoji: 2 units, 4 bytes; ü: 1 unit, 2 bytes
  struct Case {
    const char* what;
    std::vector<Replacement> replacements;
    std::optional<Spans> expected;
  };
  // Refused are a span that splits a surrogate pair, an end past the 12 units, a surface that
  // differs from the text, overlapping spans and an empty span.
  const std::vector<Case> cases = {
      {"after an emoji", {{"Max", "[P_1]", 3, 6}}, Spans{{5, 8}}},
      {"after an umlaut, given out of order", {{"Max", "[P_1]", 9, 12}, {"Max", "[P_1]", 3, 6}}, Spans{{5, 8}, {12, 15}}},
      {"inside the surrogate pair", {{"\U0001F600", "[X_1]", 1, 3}}, std::nullopt},
      {"beyond the end", {{"Max", "[P_1]", 9, 13}}, std::nullopt},
      {"surface differs from the text", {{"Moritz", "[P_1]", 3, 6}}, std::nullopt},
      {"overlapping", {{"Max", "[P_1]", 3, 6}, {"ax", "[P_2]", 4, 6}}, std::nullopt},
      {"empty", {{"", "[P_1]", 3, 3}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(bytes_of(text, c.replacements), c.expected) << c.what;
}

TEST(ExportSpans, SurfacesAreFoundAsWholeWordsLongestFirst) {
  const std::vector<SurfaceReplacement> surfaces =
      surfaces_of({{"Max", "[P_1]", 0, 0}, {"Max Muster", "[P_2]", 0, 0}, {"+49 30 1", "[T_1]", 0, 0}});
  ASSERT_EQ(surfaces[0].surface, "Max Muster");
  // Whole words only: "Maximilian" and a name followed by an umlaut stay, and "+49 30 12" is left
  // because a digit follows the surface.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Max Muster, Max.", "[P_2], [P_1]."},
      {"Maximilian und Maxi", "Maximilian und Maxi"},
      {"\u00dcMax Max\u00fc", "\u00dcMax Max\u00fc"},
      {"Tel.+49 30 1", "Tel.[T_1]"},
      {"Tel. +49 30 12", "Tel. +49 30 12"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(apply_spans(text, find_surfaces(text, surfaces)), expected) << text;
}

TEST(ExportSpans, AFindingOverSeveralRunsGoesIntoTheFirstAndLeavesMadeUpText) {
  TextMap map;
  map.add(0, "Herr Max ");
  map.add(1, "Muster");
  map.add_made_up("\n");
  map.add(2, "Berlin", 4);  // the value of target 2 has four characters before
  std::vector<std::string> values{"Herr Max ", "Muster", "in: Berlin"};
  std::size_t unplaced = 0;
  // Offsets: the runs cover 0 to 9, 9 to 15 and the line break 15 to 16, then "Berlin" 16 to 22.
  // The span 5 to 15 goes into run 0 and empties run 1, 16 to 22 lands at 4 to 10 of target 2, and
  // 15 to 16 has no run to go into.
  const auto edits = map.edits_for({{5, 15, "[P_1]"}, {15, 16, "[N_1]"}, {16, 22, "[L_1]"}}, unplaced);
  apply_edits(values, edits);
  EXPECT_EQ(values, (std::vector<std::string>{"Herr [P_1]", "", "in: [L_1]"}));
  EXPECT_EQ(unplaced, 1u) << "the line break alone has no place to go";
}

TEST(ExportSpans, SearchableTextFoldsCaseCompatibilityFormsAndSpaces) {
  EXPECT_EQ(searchable("M\u00dcLLER\u00a0\u00a0 Stra\u00dfe \uFB01x Ma\u00ADx\n"), searchable("m\u00fcller stra\u00dfe fix Max"));
  EXPECT_EQ(count_whole_words(searchable("Max, Maxi, max."), searchable("MAX")), 2u);
}

}  // namespace
}  // namespace veskor::backend::exporting
