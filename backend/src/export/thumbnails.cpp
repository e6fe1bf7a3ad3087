/*
 * Removes page thumbnails from an office package and keeps the parts that list entries consistent.
 * drop_thumbnails collects thumbnail entries by name and through the thumbnail relationships of
 * _rels/.rels, then strips matching elements from the relationships, the content types and the ODF
 * manifest through remove_listed. Each part is read with load_part, which prefers a form already
 * in `changed`, so edits made earlier or here stack, and rewritten XML goes back into `changed`.
 * Finally any dropped entry is erased from `changed` so it is not written back.
 */
#include "export/thumbnails.hpp"

#include <cstring>
#include <functional>

#include "export/export_types.hpp"
#include "export/xml_text.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr std::string_view kThumbnailType = "/metadata/thumbnail";
constexpr const char* kPackageRels = "_rels/.rels";
constexpr const char* kContentTypes = "[Content_Types].xml";
constexpr const char* kManifest = "META-INF/manifest.xml";

// "manifest:full-path" gives "full-path"; a name without a colon comes back whole.
std::string_view local_name(const char* name) {
  const char* colon = std::strchr(name, ':');
  return colon ? std::string_view(colon + 1) : std::string_view(name);
}

// Matching by local name accepts any prefix; with no match the empty result makes entry_name yield
// an empty path.
const char* attribute_value(const pugi::xml_node& node, std::string_view local) {
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    if (local_name(attribute.name()) == local) return attribute.value();
  }
  return "";
}

// A package path as entry name: without the leading slash.
std::string entry_name(std::string_view path) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // "/docProps/thumbnail.jpeg" becomes "docProps/thumbnail.jpeg"; relative targets pass unchanged.
  return std::string(path);
}

// The part as it will be written: its changed form if there is one. Nothing
// when it is missing, unreadable or not well-formed (it is then left as it is).
bool load_part(ZipPackage& package, const std::map<std::string, std::string>& changed, const std::string& name,
               pugi::xml_document& doc) {
  if (!package.contains(name)) return false;
  const auto it = changed.find(name);
  try {
    // An ExportFailure while reading or parsing counts as unreadable, so the caller skips that
    // part.
    return load_xml(doc, it != changed.end() ? it->second : package.read(name));
  } catch (const ExportFailure&) {
    return false;
  }
}

// Removes the child elements named `element` (any prefix) for which `drop`
// holds; the part is rewritten when one went.
void remove_listed(ZipPackage& package, std::map<std::string, std::string>& changed, const std::string& part,
                   std::string_view element, const std::function<bool(const pugi::xml_node&)>& drop) {
  pugi::xml_document doc;
  if (!load_part(package, changed, part, doc)) return;
  pugi::xml_node root = doc.document_element();
  bool removed = false;
  for (pugi::xml_node child = root.first_child(); child;) {
    // The next sibling is taken before child may be removed.
    const pugi::xml_node next = child.next_sibling();
    // Only direct element children of the root are checked.
    if (child.type() == pugi::node_element && local_name(child.name()) == element && drop(child)) {
      root.remove_child(child);
      removed = true;
    }
    child = next;
  }
  // Untouched parts are never added to `changed`.
  if (removed) changed[part] = save_xml(doc);
}

}  // namespace

bool is_thumbnail_entry(const std::string& name) {
  // rfind with position 0 is a prefix test.
  return name.rfind("Thumbnails/", 0) == 0 || name.rfind("docProps/thumbnail.", 0) == 0;
}

void drop_thumbnails(ZipPackage& package, std::map<std::string, std::string>& changed,
                     std::set<std::string>& dropped) {
  for (const std::string& name : package.names()) {
    if (is_thumbnail_entry(name)) dropped.insert(name);
  }
  auto is_thumbnail_relation = [](const pugi::xml_node& relation) {
    // Only the end of Type is compared, so any namespace URI before "/metadata/thumbnail" matches.
    return std::string_view(relation.attribute("Type").value()).ends_with(kThumbnailType);
  };
  {
    pugi::xml_document rels;
    if (load_part(package, changed, kPackageRels, rels)) {
      for (const pugi::xml_node& relation : rels.document_element().children()) {
        if (!is_thumbnail_relation(relation)) continue;
        // External targets name no package entry.
        if (std::strcmp(relation.attribute("TargetMode").value(), "External") == 0) continue;
        const std::string target = entry_name(relation.attribute("Target").value());
        if (package.contains(target)) dropped.insert(target);
      }
    }
  }
  // Thumbnail relationships go even when their target was absent, and so do any relationships
  // pointing at an entry dropped by name.
  remove_listed(package, changed, kPackageRels, "Relationship", [&](const pugi::xml_node& relation) {
    return is_thumbnail_relation(relation) || dropped.count(entry_name(relation.attribute("Target").value())) > 0;
  });
  // The package relationships were already handled; the other two parts only list entries.
  if (dropped.empty()) return;
  remove_listed(package, changed, kContentTypes, "Override", [&](const pugi::xml_node& type) {
    return dropped.count(entry_name(type.attribute("PartName").value())) > 0;
  });
  remove_listed(package, changed, kManifest, "file-entry", [&](const pugi::xml_node& entry) {
    const std::string path = entry_name(attribute_value(entry, "full-path"));
    // Manifest entries with a thumbnail name go even if no such entry exists in the package.
    return dropped.count(path) > 0 || is_thumbnail_entry(path);
  });
  for (const std::string& name : dropped) changed.erase(name);
}

}  // namespace veskor::backend::exporting
