#pragma once

#include <qpdf/QPDF.hh>

#include <string>
#include <vector>

#include "export/export_types.hpp"

// The text a PDF carries outside its pages' content: document information,
// metadata, outlines, link targets, named destinations, annotations, form
// fields, scripts, embedded files, and drawings no page draws as its own
// content (a form or pattern reached through another key).
namespace veskor::backend::exporting {

// Rewrites it all in place, after the pages' content has been edited.
// Scripts and launch actions are taken out. Every string, every name made
// from text (a destination, one that needs escapes; decoded) and every
// stream other than a picture or a font program, decoded within the file's
// decode budget, has the replaced surfaces and every part of a replaced
// person's name replaced by the placeholder (in link targets also
// percent-encoded); a drawing has them replaced in its strings (hex and
// escapes undone) by the surfaces alone. What still holds a value after that
// is emptied. Embedded files are emptied: what they hold cannot be checked.
// Names that hold a value (export/pdf/name_maps.hpp: a document's own names,
// dictionary keys too, a check box's on-states with the keys of its
// appearance states, a font's name where it holds a whole value) are
// renamed with the bare placeholder ("/PERSON_1") in the objects and in the
// content streams that use them; strings of marked-content property lists
// in content streams are rewritten, comments that name a value taken out
// and bare words renamed. A text that shows a value only once invisible
// characters, language escapes or markup between letters are taken out is
// rewritten without them. XFA forms, the trailer's /ID (made anew by the
// writer) and its keys no reader knows that hold a value are taken out, and the forms a page's or a form's resources hold
// that nothing on it names are taken out of them. A font program keeps the
// names it carries: the check names it where one is a value.
// Answers what was left out, to name to the user. Throws DecodeLimitExceeded
// when the streams decode to more than the budget.
std::vector<std::string> rewrite_object_strings(QPDF& pdf, const ExportSource& source);

}  // namespace veskor::backend::exporting
