#pragma once

#include <qpdf/QPDF.hh>

#include <set>
#include <string>
#include <string_view>

// Where a PDF's names are a document's own rather than PDF's vocabulary: the
// keys of the dictionaries that map names chosen by whoever made the file
// (resources, the structure's role and class maps, private data, document
// information) and the names other keys hold. A resource named
// "/Zimtschnecke", a structure type "/AnnaZimtschnecke" or a document
// information key may carry a person's name; "/Type /Page" never does.
namespace veskor::backend::exporting {

// Whether the name a key holds is PDF's vocabulary (a type, a filter, a
// font's or colour space's name, a viewer setting), never a document's text.
bool names_vocabulary(const std::string& key);

// Whether a name (without "/") is one of PDF's own keys or names ("Lang",
// "MaxWidth", "Page"): a dictionary key or a name under a key of the
// vocabulary that is none of them was chosen by whoever made the file.
bool is_pdf_word(std::string_view name);

// Whether the dictionary a key holds maps a document's own names.
bool maps_names(const std::string& key);

class NameMaps {
 public:
  // Finds every dictionary of the file held indirectly under such a key,
  // and the document information.
  explicit NameMaps(QPDF& pdf);

  // Whether the keys of the dictionary (indirect, or direct under
  // `parent_key`) are a document's own names.
  bool keys_are_names(QPDFObjectHandle dictionary, const std::string& parent_key) const;

 private:
  std::set<QPDFObjGen> maps_;
};

}  // namespace veskor::backend::exporting
