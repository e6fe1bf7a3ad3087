/*
 * Strips script and launch actions from a qpdf document in place. The JavaScript name tree is
 * dropped first; then one ActionRemover walks the trailer and every object, its seen_ set keeping
 * each indirect object to a single cleaning.
 */
#include "export/pdf/pdf_actions.hpp"

#include <set>

namespace veskor::backend::exporting {
namespace {

constexpr int kMaxDepth = 64;

// An action runs code when its /S is /JavaScript or /Launch, or when it carries a /JS key whatever
// its type.
bool runs_code(QPDFObjectHandle action) {
  if (!action.isDictionary()) return false;
  QPDFObjectHandle kind = action.getKey("/S");
  return kind.isNameAndEquals("/JavaScript") || kind.isNameAndEquals("/Launch") || action.hasKey("/JS");
}

class ActionRemover {
 public:
  void visit(QPDFObjectHandle object, int depth) {
    // The cap bounds recursion through deeply nested direct objects.
    if (depth > kMaxDepth) return;
    if (object.isIndirect()) {
      // An indirect object reached from inside another is skipped here; the loop over all objects
      // visits it at depth 0.
      if (depth > 0) return;  // visited on its own
      if (!seen_.insert(object.getObjGen()).second) return;
    }
    if (object.isStream()) object = object.getDict();
    if (object.isArray()) {
      for (int i = 0; i < object.getArrayNItems(); ++i) visit(object.getArrayItem(i), depth + 1);
      return;
    }
    if (!object.isDictionary()) return;
    clean(object);
    for (const std::string& key : object.getKeys()) visit(object.getKey(key), depth + 1);
  }

 private:
  static void clean(QPDFObjectHandle dict) {
    dict.removeKey("/JS");
    for (const char* key : {"/A", "/OpenAction"}) {
      if (runs_code(dict.getKey(key))) dict.removeKey(key);
    }
    QPDFObjectHandle next = dict.getKey("/Next");
    if (runs_code(next)) {
      dict.removeKey("/Next");
    } else if (next.isArray()) {
      // Erasing from the end keeps the indices still to visit valid.
      for (int i = next.getArrayNItems() - 1; i >= 0; --i) {
        if (runs_code(next.getArrayItem(i))) next.eraseItem(i);
      }
    }
    QPDFObjectHandle triggers = dict.getKey("/AA");
    if (triggers.isDictionary()) {
      for (const std::string& key : triggers.getKeys()) {
        if (runs_code(triggers.getKey(key))) triggers.removeKey(key);
      }
      // A trigger dictionary emptied of its entries is removed as a whole.
      if (triggers.getKeys().empty()) dict.removeKey("/AA");
    }
  }

  std::set<QPDFObjGen> seen_;
};

}  // namespace

void remove_scripts_and_launches(QPDF& pdf) {
  QPDFObjectHandle names = pdf.getRoot().getKey("/Names");
  if (names.isDictionary()) names.removeKey("/JavaScript");
  ActionRemover remover;
  remover.visit(pdf.getTrailer(), 0);
  for (QPDFObjectHandle object : pdf.getAllObjects()) remover.visit(object, 0);
}

}  // namespace veskor::backend::exporting
