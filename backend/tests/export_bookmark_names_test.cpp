/*
 * Tests two export helpers: BookmarkNames, which renames bookmark names that contain surfaces of a
 * confirmed name to the bare placeholder under Word or OpenDocument naming rules, and
 * bookmark_references, which finds the bookmark names a field instruction refers to. BookmarkNames
 * keeps state per document: names passed to reserve are taken, and each rename is remembered so
 * that the same name gets the same answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/bookmark_names.hpp"
#include "export/field_references.hpp"

namespace veskor::backend::exporting {
namespace {

// The link-target surfaces of "Anna Zimtschnecke" confirmed as [PERSON_1].
const std::vector<SurfaceReplacement> kSurfaces = {
    {"Anna Zimtschnecke", "[PERSON_1]"}, {"Anna%20Zimtschnecke", "%5BPERSON_1%5D"},
    {"Zimtschnecke", "[PERSON_1]"}, {"Anna", "[PERSON_1]"}};

// A surface is replaced case-insensitively when it stands whole or runs into a capital ("CV"), but
// not when more lowercase letters follow ("Annabelle", "Zimtschneckenrezept"); the full surface
// "Anna Zimtschnecke" becomes one placeholder, while "Anna_Zimtschnecke" gets one per part.
TEST(BookmarkNames, NamesGetTheBarePlaceholderOfEveryPartOfTheName) {
  struct Case {
    std::string name;
    std::string renamed;
  };
  const std::vector<Case> cases = {
      {"Zimtschnecke", "PERSON_1"},
      {"zimtschnecke", "PERSON_1"},
      {"Anna_Zimtschnecke", "PERSON_1_PERSON_1"},
      {"AnnaZimtschnecke", "PERSON_1"},
      {"CV_AnnaZimtschnecke_Ausbildung", "CV_PERSON_1_Ausbildung"},
      {"Anna_ZimtschneckeCV", "PERSON_1_PERSON_1CV"},
      {"Anna Zimtschnecke", "PERSON_1"},
      {"Annabelle", "Annabelle"},
      {"Zimtschneckenrezept", "Zimtschneckenrezept"},
      {"_Toc123456", "_Toc123456"},
  };
  for (const Case& c : cases) {
    BookmarkNames names(kSurfaces, kOpenDocumentBookmarkNames);
    EXPECT_EQ(names.renamed(c.name), c.renamed) << c.name;
  }
  // The percent-encoded brackets of the link-target surface are stripped like plain brackets.
  EXPECT_EQ(bare_placeholder("%5BPERSON_1%5D"), "PERSON_1");
}

// One document's names are renamed as one set: the same name always gets
// the same answer, two bookmarks never one name, Word's names stay within
// 40 characters and are compared without case.
TEST(BookmarkNames, ADocumentsNamesStayDistinctAndWithinTheFormatsRules) {
  // Word names are compared without case and limited to 40 characters. The reserved "PERSON_1"
  // forces "Zimtschnecke" to "PERSON_1_2", and "ZIMTSCHNECKE" is the same Word bookmark, so it
  // gets the same answer.
  BookmarkNames word(kSurfaces, kWordBookmarkNames);
  for (const char* name : {"PERSON_1", "Zimtschnecke", "ZIMTSCHNECKE", "Anna", "Anna_Zimtschnecke_Kapitel_Lebenslauf_Schule"}) {
    word.reserve(name);
  }
  EXPECT_EQ(word.renamed("Zimtschnecke"), "PERSON_1_2") << "PERSON_1 is taken";
  EXPECT_EQ(word.renamed("ZIMTSCHNECKE"), "PERSON_1_2") << "one bookmark to Word";
  EXPECT_EQ(word.renamed("Anna"), "PERSON_1_3");
  EXPECT_EQ(word.renamed("PERSON_1"), "PERSON_1");
  // The rename is cut to 40 characters: "PERSON_1_" twice is 18, "Kapitel_" brings it to 26,
  // "Lebenslauf_" to 37, and "Sch" to 40.
  EXPECT_EQ(word.renamed("Anna_Zimtschnecke_Kapitel_Lebenslauf_Schule"), "PERSON_1_PERSON_1_Kapitel_Lebenslauf_Sch");
  EXPECT_EQ(word.renamed("anna_zimtschnecke_kapitel_lebenslauf_schule"), "PERSON_1_PERSON_1_Kapitel_Lebenslauf_Sch");
  // A different name cut to those same 40 characters is numbered instead, and the suffix "_2"
  // still fits within 40 by giving up "ch".
  EXPECT_EQ(word.renamed("Anna_Zimtschnecke_Kapitel_Lebenslauf_SchuleX"), "PERSON_1_PERSON_1_Kapitel_Lebenslauf_S_2")
      << "cut to the same 40 characters: numbered";

  // OpenDocument names are case-sensitive, so "zimtschnecke" is another bookmark and needs "_2",
  // while repeating "Zimtschnecke" gives its first answer again.
  BookmarkNames odf(kSurfaces, kOpenDocumentBookmarkNames);
  EXPECT_EQ(odf.renamed("Zimtschnecke"), "PERSON_1");
  EXPECT_EQ(odf.renamed("zimtschnecke"), "PERSON_1_2") << "another bookmark in OpenDocument";
  EXPECT_EQ(odf.renamed("Zimtschnecke"), "PERSON_1");
}

// Names come from REF, PAGEREF and NOTEREF in any case, and from a HYPERLINK only through its \l
// switch; quotes are outside the span. A REF with no name, a keyword that only starts with REF,
// and \l on other fields yield nothing.
TEST(FieldReferences, CrossReferencesAndHyperlinkAnchorsNameBookmarks) {
  struct Case {
    std::string instruction;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {" REF Zimtschnecke \\h ", {"Zimtschnecke"}},
      {"PAGEREF _Ref123 \\p", {"_Ref123"}},
      {"noteref \"Anna Zimtschnecke\"", {"Anna Zimtschnecke"}},
      {" HYPERLINK \"https://example.org/Zimtschnecke\" \\l \"Kapitel_2\" \\o \"Tip\"", {"Kapitel_2"}},
      {" HYPERLINK \\l Kapitel_2", {"Kapitel_2"}},
      {" HYPERLINK \"https://example.org/\" ", {}},
      {" REF \\h", {}},
      {" PREFERENCE Zimtschnecke", {}},
      {" INCLUDEPICTURE \"a.png\" \\l", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> found;
    // Each span is a begin and end offset into the instruction, so the name is cut out of the
    // instruction itself.
    for (const NameSpan& at : bookmark_references(c.instruction)) {
      found.push_back(c.instruction.substr(at.begin, at.end - at.begin));
    }
    EXPECT_EQ(found, c.names) << c.instruction;
  }
}

}  // namespace
}  // namespace veskor::backend::exporting
