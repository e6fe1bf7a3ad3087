#pragma once

#include <qpdf/QPDF.hh>

// Scripts and launch actions of a PDF draw nothing a reader sees; the export
// takes them out rather than rewrite code it cannot read.
namespace veskor::backend::exporting {

// Takes out the document's JavaScript name tree, every action that runs a
// script or starts a program wherever it is referenced from (a link's or an
// outline item's /A, /OpenAction, the triggers of /AA, a chain's /Next), and
// every script an object holds (/JS).
void remove_scripts_and_launches(QPDF& pdf);

}  // namespace veskor::backend::exporting
