#include "export/pdf/name_maps.hpp"

namespace veskor::backend::exporting {

bool names_vocabulary(const std::string& key) {
  static const std::set<std::string> kKeys = {
      "/Type",     "/Subtype",  "/Filter",  "/BaseFont",   "/FontName",   "/Encoding",  "/BaseEncoding",
      "/ColorSpace", "/CS",     "/BM",      "/Intent",     "/FontStretch", "/Ordering", "/Registry",
      "/CMapName", "/PageLayout", "/PageMode", "/NonFullScreenPageMode", "/Direction", "/PrintScaling",
      "/Duplex",   "/FT",       "/AS",      "/H",          "/Trapped",    "/Name",      "/Tabs",
      "/ListMode", "/Event",    "/TR",      "/TR2",        "/BG",         "/BG2",       "/UCR",
      "/UCR2",     "/Alternate", "/N",      "/Version",    "/Style",      "/IT",        "/LE",
  };
  return kKeys.count(key) > 0;
}

bool maps_names(const std::string& key) {
  static const std::set<std::string> kKeys = {"/Font",     "/XObject",  "/ExtGState", "/ColorSpace", "/Pattern",
                                              "/Shading",  "/Properties", "/RoleMap",  "/ClassMap",  "/PieceInfo",
                                              "/Info"};
  return kKeys.count(key) > 0;
}

NameMaps::NameMaps(QPDF& pdf) {
  auto note = [&](QPDFObjectHandle dictionary) {
    for (const std::string& key : dictionary.getKeys()) {
      QPDFObjectHandle value = dictionary.getKey(key);
      if (maps_names(key) && value.isIndirect() && value.isDictionary()) maps_.insert(value.getObjGen());
    }
  };
  note(pdf.getTrailer());
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    QPDFObjectHandle dictionary = object.isStream() ? object.getDict() : object;
    if (!dictionary.isDictionary()) continue;
    note(dictionary);
    // Direct dictionaries one level down (a page's /Resources holding its
    // /Font indirectly).
    for (const std::string& key : dictionary.getKeys()) {
      QPDFObjectHandle value = dictionary.getKey(key);
      if (!value.isIndirect() && value.isDictionary()) note(value);
    }
  }
}

bool NameMaps::keys_are_names(QPDFObjectHandle dictionary, const std::string& parent_key) const {
  if (dictionary.isIndirect()) return maps_.count(dictionary.getObjGen()) > 0;
  return maps_names(parent_key);
}

}  // namespace veskor::backend::exporting
