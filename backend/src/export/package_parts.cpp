#include "export/package_parts.hpp"

#include "export/export_types.hpp"
#include "export/xml_text.hpp"

namespace veskor::backend::exporting {
namespace {

bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool starts_with(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Parts that define how the document looks or is put together (styles,
// numbering, fonts, themes, settings, the package's own lists): no reader
// shows them as text, so the readers of other parts leave them to the raw
// reading of every entry (raw_parts.hpp); they are rewritten like the others.
bool is_definition_part(const std::string& name) {
  static constexpr std::string_view kNames[] = {
      "[Content_Types].xml", "word/styles.xml", "word/stylesWithEffects.xml", "word/numbering.xml",
      "word/fontTable.xml", "word/settings.xml", "word/webSettings.xml", "xl/styles.xml", "settings.xml",
      "META-INF/manifest.xml", "Configurations2/accelerator/current.xml"};
  for (std::string_view n : kNames) {
    if (name == n) return true;
  }
  return name.find("/theme/") != std::string::npos || starts_with(name, "Configurations2/");
}

// The XML parts beside the handled ones whose text a reader could see.
bool is_other_text_part(const std::string& name, const std::set<std::string>& handled) {
  return is_xml_entry(name) && !handled.count(name) && !is_definition_part(name);
}

// Every XML part beside the handled ones, definitions included.
bool is_other_xml_part(const std::string& name, const std::set<std::string>& handled) {
  return is_xml_entry(name) && !handled.count(name);
}

}  // namespace

bool is_xml_entry(const std::string& name) { return ends_with(name, ".xml") || ends_with(name, ".rels"); }

std::vector<std::string> embedded_entries(const ZipPackage& package) {
  std::vector<std::string> out;
  for (const std::string& name : package.names()) {
    if (name.empty() || name.back() == '/' || is_xml_entry(name)) continue;
    // Printer settings are a binary record of the printer's options, no text.
    if (name.find("printerSettings/") != std::string::npos) continue;
    if (name.find("embeddings/") != std::string::npos || ends_with(name, ".bin") ||
        name.rfind("Object ", 0) == 0 || name.rfind("Basic/", 0) == 0 || name.rfind("Scripts/", 0) == 0) {
      out.push_back(name);
    }
  }
  return out;
}

void replace_in_other_parts(ZipPackage& package, const std::set<std::string>& handled,
                            const std::vector<SurfaceReplacement>& surfaces,
                            std::map<std::string, std::string>& changed,
                            const std::vector<SurfaceReplacement>* link_surfaces, BookmarkNames* bookmarks,
                            const EntryNames* entries, const std::vector<SurfaceReplacement>* font_surfaces) {
  for (const std::string& name : package.names()) {
    if (!is_other_xml_part(name, handled)) continue;
    const std::string xml = package.read(name);
    pugi::xml_document doc;
    // An empty or damaged part is carried over as it is; the check reads
    // such a part's raw bytes.
    if (xml.empty() || !load_xml(doc, xml)) continue;
    std::size_t count = 0;
    if (entries) count += entries->rename_references(doc);
    if (bookmarks) count += rename_bookmarks(doc, *bookmarks);
    // No reader of the document's text saw these parts: with the link-target
    // surfaces, every part of a person's name goes (a numbering label, a
    // document variable, a custom property holding the family name alone).
    const std::vector<SurfaceReplacement>& unseen = link_surfaces ? *link_surfaces : surfaces;
    XmlText text;
    gather_text(doc, text, nullptr);
    count += replace_surfaces(text, unseen);
    count += replace_surfaces_in_attributes(doc, surfaces, nullptr);
    if (link_surfaces) {
      count += replace_in_link_targets(doc, *link_surfaces);
      count += replace_in_bibliography_marks(doc, *link_surfaces);
      count += replace_in_every_attribute(doc, *link_surfaces, font_surfaces);
    }
    count += replace_in_unshown(doc, unseen);
    count += clear_authors(doc);
    if (count > 0) changed[name] = save_xml(doc);
  }
}

std::vector<PartText> other_parts_text(ZipPackage& package, const std::set<std::string>& handled) {
  std::vector<PartText> out;
  for (const std::string& name : package.names()) {
    if (!is_other_text_part(name, handled)) continue;
    std::string xml = package.read(name);
    pugi::xml_document doc;
    if (xml.empty() || !load_xml(doc, xml)) {
      out.push_back({name, std::move(xml)});
      continue;
    }
    out.push_back({name, readable_strings(doc, nullptr)});
  }
  return out;
}

}  // namespace veskor::backend::exporting
