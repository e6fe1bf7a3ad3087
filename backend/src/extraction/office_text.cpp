#include "extraction/office_text.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "extraction/office_parts.hpp"
#include "extraction/office_protection.hpp"
#include "extraction/zip_archive.hpp"

namespace veskor::backend::extraction {
namespace {

// Element names of one word-processing dialect.
struct Dialect {
  const char* paragraph;
  const char* heading;  // may equal paragraph
  const char* text_run;  // nullptr: any character data inside a paragraph is text
  const char* tab;
  const char* line_break;
  const char* carriage_return;
  const char* spaces;  // ODF's run of spaces with its count attribute
  const char* table;
  const char* row;
  const char* cell;
  const char* comment;  // read after the body instead of where it stands; may be nullptr
  std::vector<const char*> skipped;
};

const Dialect kWordprocessingMl{
    "w:p", "w:p", "w:t", "w:tab", "w:br", "w:cr", nullptr, "w:tbl", "w:tr", "w:tc", nullptr,
    // deleted revisions, field codes, the fallback copy of alternate content
    {"w:del", "w:instrText", "w:delInstrText", "mc:Fallback", "w:pPr", "w:rPr"}};

const Dialect kOpenDocument{
    "text:p", "text:h", nullptr, "text:tab", "text:line-break", "text:line-break", "text:s",
    "table:table", "table:table-row", "table:table-cell", "office:annotation",
    // a comment's author and date, the note's mark, deleted text, form controls
    {"dc:creator", "dc:date", "meta:creator-initials", "text:note-citation", "text:tracked-changes",
     "office:forms"}};

bool named(const pugi::xml_node& node, const char* name) {
  return name && std::strcmp(node.name(), name) == 0;
}

class TextWalker {
 public:
  TextWalker(const Dialect& d, std::size_t max_bytes) : d_(d), max_bytes_(max_bytes) {}

  // True when the text grew past the budget and the walk stopped.
  bool overflowed() const { return overflowed_; }

  // The comments met so far, in document order.
  const std::vector<pugi::xml_node>& comments() const { return comments_; }

  void walk(const pugi::xml_node& node, std::string& out, bool in_paragraph) {
    for (pugi::xml_node child : node.children()) {
      if (out.size() > max_bytes_ || overflowed_) {
        overflowed_ = true;
        return;
      }
      if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
        if (in_paragraph && d_.text_run == nullptr) out += child.value();
        continue;
      }
      if (child.type() != pugi::node_element) continue;
      if (is_skipped(child)) continue;
      if (named(child, d_.comment)) {
        comments_.push_back(child);
        continue;
      }
      if (named(child, d_.text_run)) {
        out += child.text().get();
      } else if (named(child, d_.tab)) {
        out += '\t';
      } else if (named(child, d_.line_break) || named(child, d_.carriage_return)) {
        out += '\n';
      } else if (named(child, d_.spaces)) {
        const int count = std::max(1, std::min(child.attribute("text:c").as_int(1), 1000));
        out.append(static_cast<std::size_t>(count), ' ');
      } else if (named(child, d_.paragraph) || named(child, d_.heading)) {
        walk(child, out, true);
        out += '\n';
      } else if (named(child, d_.table)) {
        table(child, out);
      } else {
        walk(child, out, in_paragraph);
      }
    }
  }

 private:
  bool is_skipped(const pugi::xml_node& node) const {
    for (const char* name : d_.skipped) {
      if (named(node, name)) return true;
    }
    return false;
  }

  void table(const pugi::xml_node& table_node, std::string& out) {
    for (pugi::xml_node row : table_node.children()) {
      if (!named(row, d_.row)) {
        // Row groups (header rows, row sets) hold the rows one level down.
        if (row.type() == pugi::node_element && !is_skipped(row) &&
            std::strstr(row.name(), "rows")) {
          table(row, out);
        }
        continue;
      }
      bool first = true;
      for (pugi::xml_node cell : row.children()) {
        if (!named(cell, d_.cell)) continue;
        std::string text;
        walk(cell, text, false);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        for (char& c : text) {
          if (c == '\n' || c == '\t') c = ' ';
        }
        if (!first) out += '\t';
        out += text;
        first = false;
      }
      out += '\n';
    }
  }

  const Dialect& d_;
  std::size_t max_bytes_;
  bool overflowed_ = false;
  std::vector<pugi::xml_node> comments_;
};

bool parse_part(pugi::xml_document& doc, const std::string& xml) {
  // No DOCTYPE handling: entities other than the five predefined ones and
  // character references are never expanded or fetched.
  return static_cast<bool>(doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_ws_pcdata));
}

// A piece of text read beside the body (a header, the comments, the
// metadata) follows it after an empty line, when it shows anything.
void append_section(std::string& text, const std::string& section) {
  if (!has_visible_text(section)) return;
  text += '\n';
  text += section;
}

// A part that is missing or not well-formed adds nothing.
bool load_side_part(ZipArchive& archive, const std::string& name, pugi::xml_document& doc) {
  std::string xml;
  return archive.read(name, xml) == ZipRead::Ok && parse_part(doc, xml);
}

std::string metadata_text(ZipArchive& archive, const std::vector<const char*>& parts) {
  std::string out;
  for (const char* name : parts) {
    pugi::xml_document doc;
    if (!load_side_part(archive, name, doc)) continue;
    for (const pugi::xml_node& field : metadata_fields(doc.document_element())) {
      out += field.first_child().value();
      out += '\n';
    }
  }
  return out;
}

}  // namespace

ExtractionResult extract_docx(std::string_view bytes, const ExtractionLimits& limits) {
  if (auto refused = encrypted_ooxml(bytes)) return std::move(*refused);
  ZipArchive::OpenStatus open_status;
  auto archive = ZipArchive::open(bytes, limits, open_status);
  if (!archive) return zip_open_failure(open_status);
  std::string xml;
  if (const ZipRead read = archive->read("word/document.xml", xml); read != ZipRead::Ok) return zip_read_failure(read);
  pugi::xml_document doc;
  if (!parse_part(doc, xml)) return ExtractionResult::fail(kExtractionFailed, "The document's text part is not well-formed.");
  const pugi::xml_node body = doc.first_element_by_path("w:document/w:body");
  if (!body) return ExtractionResult::fail(kExtractionFailed, "The document has no body.");
  ExtractedDocument document;
  TextWalker walker(kWordprocessingMl, max_text_bytes(limits));
  walker.walk(body, document.text, false);
  for (const std::string& name : docx_side_parts(archive->names())) {
    pugi::xml_document part;
    if (!load_side_part(*archive, name, part)) continue;
    std::string section;
    walker.walk(part.document_element(), section, false);
    append_section(document.text, section);
  }
  if (walker.overflowed()) return text_too_long();
  append_section(document.text, metadata_text(*archive, {"docProps/core.xml", "docProps/app.xml"}));
  document.extraction_method = "docx";
  document.text = valid_utf8(std::move(document.text));
  return ExtractionResult::ok(std::move(document));
}

ExtractionResult extract_odt(std::string_view bytes, const ExtractionLimits& limits) {
  ZipArchive::OpenStatus open_status;
  auto archive = ZipArchive::open(bytes, limits, open_status);
  if (!archive) return zip_open_failure(open_status);
  if (auto refused = encrypted_odf(*archive)) return std::move(*refused);
  std::string xml;
  if (const ZipRead read = archive->read("content.xml", xml); read != ZipRead::Ok) return zip_read_failure(read);
  pugi::xml_document doc;
  if (!parse_part(doc, xml)) return ExtractionResult::fail(kExtractionFailed, "The document's text part is not well-formed.");
  const pugi::xml_node body = doc.first_element_by_path("office:document-content/office:body/office:text");
  if (!body) return ExtractionResult::fail(kExtractionFailed, "The document has no body.");
  ExtractedDocument document;
  TextWalker walker(kOpenDocument, max_text_bytes(limits));
  walker.walk(body, document.text, false);
  pugi::xml_document styles;
  if (load_side_part(*archive, "styles.xml", styles)) {
    std::string section;
    // Only the master pages' headers and footers hold paragraphs here.
    walker.walk(styles.document_element(), section, false);
    append_section(document.text, section);
  }
  std::string comments;
  for (std::size_t i = 0; i < walker.comments().size(); ++i) {
    const pugi::xml_node comment = walker.comments()[i];  // the walk may add replies
    walker.walk(comment, comments, false);
  }
  append_section(document.text, comments);
  if (walker.overflowed()) return text_too_long();
  append_section(document.text, metadata_text(*archive, {"meta.xml"}));
  document.extraction_method = "odt";
  document.text = valid_utf8(std::move(document.text));
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
