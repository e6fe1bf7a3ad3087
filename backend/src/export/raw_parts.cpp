#include "export/raw_parts.hpp"

#include <gmime/gmime.h>

#include <algorithm>
#include <memory>
#include <set>

#include "export/export_types.hpp"
#include "export/font_names.hpp"
#include "export/link_targets.hpp"
#include "export/mime_parts.hpp"
#include "export/text_decoding.hpp"
#include "export/pdf/raw_parts.hpp"
#include "export/thumbnails.hpp"
#include "export/xml_text.hpp"
#include "export/zip_package.hpp"
#include "extraction/html_text.hpp"
#include "extraction/mime_text.hpp"
#include "extraction/office_parts.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr int kMaxNesting = 64;

bool ends_with(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return g_ascii_strncasecmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

bool is_markup_entry(const std::string& name) {
  return is_xml_entry(name) || ends_with(name, ".vml");
}

bool is_picture_entry(const std::string& name) {
  if (is_thumbnail_entry(name)) return true;
  for (const char* suffix : {".png", ".jpg", ".jpeg", ".jpe", ".jfif", ".gif", ".bmp", ".dib", ".tif", ".tiff", ".emf",
                             ".wmf", ".emz", ".wmz", ".svg", ".svgz", ".svm", ".webp", ".wdp", ".jxr", ".pct", ".pict", ".ico"}) {
    if (ends_with(name, suffix)) return true;
  }
  return false;
}

// The parts whose text the document's text extraction reads, which the user
// reviewed: the body, headers, footers, notes, comments and metadata.
std::set<std::string> parts_read_as_text(const std::vector<std::string>& names, ExportFormat format) {
  if (format == ExportFormat::Odt) return {"content.xml", "styles.xml", "meta.xml"};
  std::set<std::string> out{"word/document.xml", "docProps/core.xml", "docProps/app.xml"};
  for (std::string& name : extraction::docx_side_parts(names)) out.insert(std::move(name));
  return out;
}

// Every attribute value of the subtree, ids, style and font names and
// property names included: a copy there must not pass as verified.
// Every attribute value of the subtree, fonts' names apart.
void add_all_attributes(const pugi::xml_node& node, std::string& out, std::string& fonts) {
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    std::string& into = names_a_font(node, attribute) ? fonts : out;
    into += '\n';
    into += attribute.value();
  }
  for (const pugi::xml_node& child : node.children()) {
    if (child.type() == pugi::node_element) add_all_attributes(child, out, fonts);
  }
}

bool starts_with_bytes(std::string_view content, std::string_view magic) { return content.substr(0, magic.size()) == magic; }

// Whether the bytes are another file that carries its text compressed,
// encrypted or in a structure of its own: a compound file (OLE objects,
// macros), a zip or gzip file, PDF data.
bool holds_another_file(std::string_view content) {
  using namespace std::string_view_literals;
  for (const std::string_view magic : {"\xD0\xCF\x11\xE0"sv, "PK\x03\x04"sv, "\x1F\x8B"sv, "%PDF"sv}) {
    if (starts_with_bytes(content, magic)) return true;
  }
  return false;
}

bool is_utf8_text(std::string_view content) {
  return content.find('\0') == std::string_view::npos &&
         g_utf8_validate(content.data(), static_cast<gssize>(content.size()), nullptr);
}

bool is_open_document_type(std::string_view content) {
  constexpr std::string_view kPrefix = "application/vnd.oasis.opendocument.";
  if (!content.starts_with(kPrefix) || content.size() == kPrefix.size()) return false;
  const std::string_view kind = content.substr(kPrefix.size());
  return std::all_of(kind.begin(), kind.end(), [](char c) { return g_ascii_islower(c) || c == '-' || c == '.'; });
}

// A binary entry's bytes as they stand and read as UTF-16 of either order
// and alignment, one reading a line.
std::string binary_readings(std::string_view content) {
  std::string out(content);
  for (const std::size_t shift : {0u, 1u}) {
    if (content.size() <= shift) break;
    for (const Utf16Order order : {Utf16Order::BigEndian, Utf16Order::LittleEndian}) {
      out += '\n';
      out += utf16_to_utf8(content.substr(shift), order);
    }
  }
  return out;
}

void read_package(std::string_view bytes, RawParts& out, ExportFormat format) {
  try {
    ZipPackage package(bytes);
    // Of a word-processing document, names and what no reader of its text
    // saw are searched for the parts of people's names too.
    const bool words = format != ExportFormat::Xlsx;
    const std::set<std::string> read_as_text = words ? parts_read_as_text(package.names(), format) : std::set<std::string>{};
    std::string names;
    for (const std::string& name : package.names()) names += name + '\n';
    out.parts.push_back({"package entry names", std::move(names), words});
    for (const std::string& name : package.names()) {
      if (name.empty() || name.back() == '/') continue;
      if (is_picture_entry(name)) {
        out.pictures.push_back(name);
        continue;
      }
      std::string content;
      try {
        content = package.read(name);
      } catch (const ExportFailure&) {
        out.unreadable.push_back(name);
        continue;
      }
      // An OpenDocument package's type entry holds its type and nothing else.
      if (name == "mimetype" && is_open_document_type(content)) continue;
      const bool unseen = words && !read_as_text.count(name);
      pugi::xml_document doc;
      if ((is_markup_entry(name) || content.starts_with("<?xml")) && load_xml(doc, content)) {
        out.parts.push_back({name, readable_strings(doc, nullptr) + "\n" + unshown_strings(doc), unseen});
        std::string attributes;
        std::string fonts;
        add_all_attributes(doc, attributes, fonts);
        if (!attributes.empty()) out.parts.push_back({name, std::move(attributes), words});
        if (!fonts.empty()) out.parts.push_back({name, std::move(fonts), false, words});
      } else if (is_utf8_text(content)) {
        out.parts.push_back({name, std::move(content), unseen});
      } else if (holds_another_file(content)) {
        out.embedded.push_back(name);
      } else {
        out.parts.push_back({name, binary_readings(content), words});
      }
    }
  } catch (const ExportFailure&) {
    out.unreadable.push_back("document package");
  }
}

std::string header_lines(GMimeObject* object) {
  std::string out;
  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  const int count = g_mime_header_list_get_count(headers);
  for (int i = 0; i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    const char* name = g_mime_header_get_name(header);
    const char* value = g_mime_header_get_value(header);
    const char* raw = g_mime_header_get_raw_value(header);
    out += std::string(name ? name : "") + ": " + (value ? value : "") + "\n";
    if (!raw) continue;
    out += std::string(raw) + "\n";
    // Encoded words in a header GMime keeps as they stand (a structured one).
    char* decoded = g_mime_utils_header_decode_text(nullptr, raw);
    if (decoded) out += std::string(decoded) + "\n";
    g_free(decoded);
  }
  return out;
}

// Parts whose content is text a person can read.
bool is_text_like(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  if (!type) return true;  // no type: text/plain
  if (g_mime_content_type_is_type(type, "text", "*")) return true;
  for (const char* subtype : {"delivery-status", "disposition-notification", "rfc822-headers", "global-headers",
                              "global-delivery-status", "feedback-report"}) {
    if (g_mime_content_type_is_type(type, "message", subtype)) return true;
  }
  for (const char* subtype : {"json", "xml", "x-www-form-urlencoded"}) {
    if (g_mime_content_type_is_type(type, "application", subtype)) return true;
  }
  return false;
}

// The content with its transfer encoding undone, in UTF-8 where its charset
// says how (else as it stands; the search reads other bytes as Latin-1).
std::string decoded_content(GMimePart* part) {
  GMimeDataWrapper* wrapper = g_mime_part_get_content(part);
  if (!wrapper) return {};
  Ref<GMimeStream> memory(g_mime_stream_mem_new());
  if (g_mime_data_wrapper_write_to_stream(wrapper, memory.get()) < 0) return {};
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory.get()));
  std::string bytes(reinterpret_cast<const char*>(array->data), array->len);
  const char* charset = g_mime_object_get_content_type_parameter(GMIME_OBJECT(part), "charset");
  if (charset && !g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
    gsize written = 0;
    gchar* converted = g_convert(bytes.data(), static_cast<gssize>(bytes.size()), "UTF-8",
                                 g_mime_charset_iconv_name(charset), nullptr, &written, nullptr);
    if (converted) {
      bytes.assign(converted, written);
      g_free(converted);
    }
  }
  return bytes;
}

void read_mime(GMimeObject* object, const std::string& name, RawParts& out, int depth);

void read_message(GMimeMessage* message, const std::string& name, RawParts& out, int depth) {
  out.parts.push_back({name + " headers", header_lines(GMIME_OBJECT(message))});
  if (GMimeObject* top = g_mime_message_get_mime_part(message)) read_mime(top, name + " part 1", out, depth + 1);
}

void read_mime(GMimeObject* object, const std::string& name, RawParts& out, int depth) {
  if (depth > kMaxNesting) {
    out.unreadable.push_back(name);
    return;
  }
  GMimeContentType* type = g_mime_object_get_content_type(object);
  char* mime = type ? g_mime_content_type_get_mime_type(type) : nullptr;
  const std::string label = name + " (" + (mime ? mime : "text/plain") + ")";
  g_free(mime);

  out.parts.push_back({label + " headers", header_lines(object)});
  std::string parameters = parameter_strings(object);
  if (!parameters.empty()) out.parts.push_back({label + " headers", std::move(parameters), true});
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multi = GMIME_MULTIPART(object);
    for (const char* text : {g_mime_multipart_get_prologue(multi), g_mime_multipart_get_epilogue(multi)}) {
      if (text) out.parts.push_back({label, text});
    }
    for (int i = 0; i < g_mime_multipart_get_count(multi); ++i) {
      read_mime(g_mime_multipart_get_part(multi, i), name + "." + std::to_string(i + 1), out, depth + 1);
    }
    return;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))) {
      read_message(inner, label + " message", out, depth + 1);
    }
    return;
  }
  if (!GMIME_IS_PART(object)) {
    out.embedded.push_back(label);
    return;
  }
  if (!is_text_like(object)) {
    // Every part is read: its bytes as they stand, and a picture or a part
    // of another kind is named.
    const std::string content = decoded_content(GMIME_PART(object));
    if (type && g_mime_content_type_is_type(type, "image", "*")) out.pictures.push_back(label);
    else if (!is_utf8_text(content)) out.embedded.push_back(label);
    out.parts.push_back({label, is_utf8_text(content) ? content : binary_readings(content)});
    return;
  }
  std::string text = decoded_content(GMIME_PART(object));
  if (GMIME_IS_TEXT_PART(object) && g_mime_content_type_is_type(type, "text", "html")) {
    text += "\n" + extraction::html_to_text(text) + "\n" + unescaped(text);
  } else {
    text += "\n" + unescaped(text);
  }
  out.parts.push_back({label, std::move(text)});
}

void read_eml(std::string_view bytes, RawParts& out) {
  try {
    Ref<GMimeMessage> message = parse_message(bytes);
    read_message(message.get(), "message", out, 0);
  } catch (const ExportFailure&) {
    out.unreadable.push_back("message");
  }
}

}  // namespace

RawParts raw_text_parts(ExportFormat format, std::string_view bytes) {
  RawParts out;
  switch (format) {
    case ExportFormat::Docx:
    case ExportFormat::Odt:
    case ExportFormat::Xlsx:
      read_package(bytes, out, format);
      break;
    case ExportFormat::Eml:
      read_eml(bytes, out);
      break;
    case ExportFormat::Pdf:
      read_pdf_objects(bytes, out);
      break;
    case ExportFormat::Rtf:
      out.parts.push_back({"file content", std::string(bytes)});
      break;
    case ExportFormat::Txt:
    case ExportFormat::Csv:
      break;  // the file is its text, which extraction reads whole
  }
  return out;
}

}  // namespace veskor::backend::exporting
