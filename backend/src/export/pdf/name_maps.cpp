/*
 * Answers questions about PDF names: whether a key belongs to one fixed set, whether a bare name
 * is in a list of PDF words, and whether a key holds a dictionary whose own keys are names.
 * NameMaps builds on the third question. Its constructor walks the whole document once and records
 * the object and generation numbers of every indirect dictionary stored under such a key.
 * keys_are_names then looks a dictionary up in that record when it is indirect, and goes by the
 * key it sits under when it is direct. A NameMaps reflects the document as it stood when it was
 * built, so objects added later are not recorded.
 */
#include "export/pdf/name_maps.hpp"

namespace veskor::backend::exporting {

// The key is matched exactly, leading slash and case included, so "Type" or "/type" answers false.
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

// Unlike the two key tests, this takes a bare name without its slash: "Font" answers true, "/Font"
// false.
bool is_pdf_word(std::string_view name) {
  // std::less<> lets the string_view be looked up without building a std::string from it. A name
  // listed twice, such as "Group" or "Prev", is stored once.
  static const std::set<std::string, std::less<>> kWords = {
      "AA", "AIS", "AP", "AS", "AcroForm", "ActualText", "Alt", "Alternate", "Annot", "Annots", "Approved", "Arial",
      "Art", "ArtBox", "Artifact", "Ascent", "Author", "AvgWidth", "B", "BBox", "BC", "BG", "BG2", "BM", "BS",
      "BaseEncoding", "BaseFont", "BaseState", "Bead", "BitsPerComponent", "BitsPerCoordinate", "BitsPerFlag",
      "BlackIs1", "BlackPoint", "BleedBox", "Border", "Bounds", "ByteRange", "C", "CA", "CIDFontType0",
      "CIDFontType2", "CIDSet", "CIDSystemInfo", "CIDToGIDMap", "CMap", "CMapName", "CMapType", "CS", "Cap",
      "CapHeight", "Caret", "Catalog", "CenterWindow", "CharProcs", "CharSet", "Checked", "Circle", "ClassMap",
      "Collection", "ColorSpace", "ColorTransform", "Colors", "Columns", "Comment", "Components", "Confidential",
      "Contents", "Coords", "Count", "CreationDate", "Creator", "CropBox", "D", "DA", "DOS", "DP", "DR",
      "DS", "DV", "DW", "DW2", "Decode", "DecodeParms", "Default", "DefaultCMYK", "DefaultGray", "DefaultRGB",
      "Departmental", "Desc", "DescendantFonts", "Descent", "Dest", "Dests", "DeviceCMYK", "DeviceGray", "DeviceN",
      "DeviceRGB", "Differences", "Direction", "DisplayDocTitle", "Div", "Document", "Domain", "Draft", "E", "EF",
      "EarlyChange", "EmbeddedFile", "EmbeddedFiles", "Encode", "EncodedByteAlign", "Encoding", "Encrypt",
      "EncryptMetadata", "EndOfBlock", "EndOfLine", "Experimental", "Expired", "ExtGState", "Extend", "Extends", "F",
      "FS", "FT", "Ff", "Fields", "Figure", "FileAttachment", "Filter", "First", "FirstChar", "Fit", "FitB", "FitBH",
      "FitBV", "FitH", "FitR", "FitV", "FitWindow", "Flags", "FlateDecode", "Font", "FontBBox", "FontDescriptor",
      "FontFamily", "FontFile", "FontFile2", "FontFile3", "FontMatrix", "FontName", "FontStretch", "FontWeight",
      "Form", "FormType", "FreeText", "Function", "FunctionType", "Functions", "Gamma", "GoTo", "GoToR", "Group",
      "H", "Halftone", "Height", "HideMenubar", "HideToolbar", "HideWindowUI", "Highlight", "I",
      "ICCBased", "ID", "IT", "Identity", "Im", "Image", "ImageB", "ImageC", "ImageI", "ImageMask", "Index",
      "Indexed", "Info", "Ink", "InkList", "Intent", "Interpolate", "IsMap", "ItalicAngle", "JBIG2Decode", "JS",
      "JavaScript", "K", "Kids", "L", "LC", "LI", "LJ", "LW", "Lab", "Lang", "Last", "LastChar", "LastModified",
      "Launch", "Layout", "Leading", "Length", "Length1", "Length2", "Length3", "Limits", "Line", "Link", "ListMode",
      "M", "MCID", "MK", "ML", "MR", "MacRomanEncoding", "Mask", "Matrix", "Matte", "MaxLen", "MaxWidth", "MediaBox",
      "Metadata", "MissingWidth", "ModDate", "Movie", "N", "NM", "Name", "Named", "Names", "NeedAppearances",
      "NeedsRendering", "NewWindow", "Next", "NextPage", "NonFullScreenPageMode", "None", "Normal", "NotApproved",
      "Notice", "Nums", "O", "OBJR", "OC", "OCGs", "OCProperties", "Obj", "Off", "On", "OneColumn", "OpenAction",
      "Opt", "Order", "Ordering", "Outlines", "P", "Page", "PageLabels", "PageLayout", "PageMode", "Pages",
      "PaintType", "Params", "Parent", "ParentTree", "ParentTreeNextKey", "Pattern", "PatternType", "Pg",
      "PieceInfo", "PolyLine", "Polygon", "Popup", "Predictor", "Prev", "PrevPage", "Print", "PrintScaling",
      "ProcSet", "Producer", "Properties", "Q", "QuadPoints", "R", "Range", "Rect", "Registry", "Rendition",
      "Resources", "RichMedia", "RoleMap", "Rotate", "Rows", "RunLengthDecode", "S", "SMask", "Screen", "Separation",
      "Shading", "ShadingType", "Sig", "SigFlags", "SinglePage", "Size", "Sold", "Sound", "Span", "Square",
      "Squiggly", "Stamp", "StandardEncoding", "StemH", "StemV", "StrikeOut", "StructElem", "StructParent",
      "StructParents", "StructTreeRoot", "Style", "SubFilter", "Subj", "Subject", "Subtype", "Supplement",
      "T", "TBody", "TD", "TH", "THead", "TOC", "TOCI", "TR", "TR2", "TU", "Table", "Tabs", "Text", "Thread",
      "Threads", "Thumb", "Title", "TopSecret", "Trans", "Transparency", "Trapped", "TrimBox", "TrueType",
      "Tx", "Type", "Type0", "Type1", "Type3", "U", "UCR", "UCR2", "UF", "URI", "URIAction", "Underline", "Usage",
      "UseAttachments", "UseNone", "UseOC", "UseOutlines", "UseThumbs", "V", "Version", "VerticalStart",
      "ViewerPreferences", "W", "W2", "WhitePoint", "Widget", "Width", "Widths", "WinAnsiEncoding", "XHeight", "XML",
      "XObject", "XStep", "YStep", "Zoom", "AC", "AF", "Alternates", "BE", "BaseVersion", "BoxColorInfo", "CIDSet",
      "DL", "DSS", "DestOutputProfile", "DocMDP", "Dur", "ExData", "ExtensionLevel", "Extensions", "FD", "FFilter",
      "Final", "Group", "IC", "IF", "IRT", "IX", "Keywords", "Legal", "Lock", "MarkInfo", "Marked", "Open",
      "OutputConditionIdentifier", "OutputIntent", "OutputIntents", "PA", "Perms", "PresSteps", "Prev", "RI", "RT",
      "RegistryName", "Requirements", "SV", "SpiderInfo", "State", "StateModel", "Suspects", "TI", "TM", "TP",
      "TemplateInstantiated", "UserUnit", "Vertices",
      "ca"};
  return kWords.count(name) > 0;
}

// True for the keys whose dictionaries this file treats as maps from names. "/Info" is among them,
// so the trailer's info dictionary counts too.
bool maps_names(const std::string& key) {
  static const std::set<std::string> kKeys = {"/Font",     "/XObject",  "/ExtGState", "/ColorSpace", "/Pattern",
                                              "/Shading",  "/Properties", "/RoleMap",  "/ClassMap",  "/PieceInfo",
                                              "/Info"};
  return kKeys.count(key) > 0;
}

NameMaps::NameMaps(QPDF& pdf) {
  // Records a value only when it is both indirect and a dictionary. A direct dictionary under such
  // a key has no object number to record; keys_are_names handles it through its parent key.
  auto note = [&](QPDFObjectHandle dictionary) {
    for (const std::string& key : dictionary.getKeys()) {
      QPDFObjectHandle value = dictionary.getKey(key);
      if (maps_names(key) && value.isIndirect() && value.isDictionary()) maps_.insert(value.getObjGen());
    }
  };
  // The trailer is not an indirect object, so the walk below never reaches it. Noting it here is
  // how the dictionary under its /Info gets recorded.
  note(pdf.getTrailer());
  for (QPDFObjectHandle object : pdf.getAllObjects()) {
    // For a stream, its dictionary is the one searched, so a form XObject's /Resources is found as
    // well.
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

// Example: a direct dictionary reached under "/Font" answers true through maps_names. An indirect
// dictionary answers true only if the constructor recorded its object and generation, whatever
// parent_key says.
bool NameMaps::keys_are_names(QPDFObjectHandle dictionary, const std::string& parent_key) const {
  // Indirect objects can be shared from several places, so the parent key seen on this path does
  // not decide it; the record from the whole document does.
  if (dictionary.isIndirect()) return maps_.count(dictionary.getObjGen()) > 0;
  return maps_names(parent_key);
}

}  // namespace veskor::backend::exporting
