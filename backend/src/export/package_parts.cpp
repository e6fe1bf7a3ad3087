#include "export/package_parts.hpp"

#include "export/export_types.hpp"
#include "export/xml_text.hpp"

namespace veskor::backend::exporting {
namespace {

bool ends_with(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool is_xml_entry(const std::string& name) { return ends_with(name, ".xml") || ends_with(name, ".rels"); }

std::vector<std::string> embedded_entries(const ZipPackage& package) {
  std::vector<std::string> out;
  for (const std::string& name : package.names()) {
    if (name.empty() || name.back() == '/' || is_xml_entry(name)) continue;
    if (name.find("embeddings/") != std::string::npos || ends_with(name, ".bin") ||
        name.rfind("Object ", 0) == 0 || name.rfind("Basic/", 0) == 0 || name.rfind("Scripts/", 0) == 0) {
      out.push_back(name);
    }
  }
  return out;
}

void replace_in_other_parts(ZipPackage& package, const std::set<std::string>& handled,
                            const std::vector<SurfaceReplacement>& surfaces,
                            std::map<std::string, std::string>& changed) {
  for (const std::string& name : package.names()) {
    if (!is_xml_entry(name) || handled.count(name)) continue;
    pugi::xml_document doc;
    if (!load_xml(doc, package.read(name))) {
      throw ExportFailure(kExportFailed, "A part of the document package is not well-formed.");
    }
    XmlText text;
    gather_text(doc, text, nullptr);
    std::size_t count = replace_surfaces(text, surfaces);
    count += replace_surfaces_in_attributes(doc, surfaces, nullptr);
    if (count > 0) changed[name] = save_xml(doc);
  }
}

std::vector<PartText> other_parts_text(ZipPackage& package, const std::set<std::string>& handled) {
  std::vector<PartText> out;
  for (const std::string& name : package.names()) {
    if (!is_xml_entry(name) || handled.count(name)) continue;
    pugi::xml_document doc;
    if (!load_xml(doc, package.read(name))) {
      throw ExportFailure(kExportFailed, "A part of the document package is not well-formed.");
    }
    out.push_back({name, readable_strings(doc, nullptr)});
  }
  return out;
}

}  // namespace veskor::backend::exporting
