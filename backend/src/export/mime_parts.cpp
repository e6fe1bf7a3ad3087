/*
 * Shared GMime helpers for the e-mail writers: one-time library set-up, parsing and serializing a
 * message, and flattening its multipart tree into leaves that can be replaced in place. They also
 * make placeholder attachments and write header and parameter values without parsing them again.
 * collect_leaves records each leaf with its parent and index, so that replace_leaf can swap it
 * later. init_gmime runs inside parse_message, and a caller that builds a message without parsing
 * one runs it first.
 */
#include "export/mime_parts.hpp"

#include <mutex>

#include "export/export_types.hpp"
#include "extraction/email_text.hpp"
#include "extraction/outlook_message.hpp"
#include "extraction/mime_text.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr int kMaxNesting = 64;

constexpr const char* kRemovedNotice =
    "This attachment was removed from the anonymized message because its content could not be anonymized.\n";

}  // namespace

// GMime and libgsf keep a plain counter of their set-up, which two threads
// must not run at once; the e-mail readers of text extraction own that
// set-up, so it is done through them, once.
void init_gmime() {
  static std::once_flag once;
  // Calling the extraction reader with empty input runs its set-up. std::call_once makes later
  // calls return at once, and makes concurrent first calls wait for the first one.
  std::call_once(once, [] { extraction::extract_eml("", {}); });
}

void init_gsf() {
  static std::once_flag once;
  std::call_once(once, [] { extraction::extract_msg("", {}); });
}

Ref<GMimeMessage> parse_message(std::string_view bytes) {
  init_gmime();
  Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
  Ref<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
  // construct_message gives null when the bytes are not a message.
  if (!message) throw ExportFailure(kExportFailed, "The file is not an e-mail message.");
  return message;
}

std::string message_bytes(GMimeMessage* message) {
  char* text = g_mime_object_to_string(GMIME_OBJECT(message), nullptr);
  // A null result gives an empty string; the GMime buffer is freed either way.
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

void set_text(GMimeTextPart* part, const std::string& text) {
  g_mime_text_part_set_text(part, text.c_str());
  // After the text is set, the part gets the best encoding that keeps it within 7 bits.
  g_mime_part_set_content_encoding(
      GMIME_PART(part), g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
}

void collect_leaves(GMimeObject* object, GMimeMultipart* parent, int index, std::vector<Leaf>& out, int depth) {
  // Every leaf must be seen: a part left out would be neither anonymized nor
  // checked. Only nesting deeper than any real message is refused.
  if (depth > kMaxNesting) throw ExportFailure(kExportFailed, "The message nests its parts too deeply.");
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multi = GMIME_MULTIPART(object);
    for (int i = 0; i < g_mime_multipart_get_count(multi); ++i) {
      // Depth grows by one for each multipart level. A non-multipart object is a leaf and is not
      // descended into.
      collect_leaves(g_mime_multipart_get_part(multi, i), multi, i, out, depth + 1);
    }
    return;
  }
  // parent is null only for a message whose top part is itself a leaf; index is its place in the
  // parent.
  out.push_back({object, parent, index});
}

bool is_attachment(GMimeObject* object) { return extraction::is_attached(object); }

GMimeObject* placeholder_attachment(int number) {
  GMimeTextPart* part = g_mime_text_part_new_with_subtype("plain");
  set_text(part, kRemovedNotice);
  // Number 3 gives "removed-attachment-3.txt".
  const std::string name = "removed-attachment-" + std::to_string(number) + ".txt";
  g_mime_part_set_filename(GMIME_PART(part), name.c_str());
  g_mime_object_set_disposition(GMIME_OBJECT(part), "attachment");
  return GMIME_OBJECT(part);
}

void replace_leaf(GMimeMessage* message, const Leaf& leaf, GMimeObject* replacement) {
  // A leaf with a parent is replaced at its index in that multipart; otherwise it is the message's
  // top part. The caller's reference to replacement is released at the end, so the caller hands it
  // over.
  if (leaf.parent) {
    GMimeObject* old = g_mime_multipart_replace(leaf.parent, leaf.index, replacement);
    if (old) g_object_unref(old);
  } else {
    g_mime_message_set_mime_part(message, replacement);
  }
  g_object_unref(replacement);
}

// The value is not parsed again: "[PERSON_1] <[EMAIL_1]>" is no address a
// parser accepts, and handing it to one would drop the header's text.
void set_raw_value(GMimeHeader* header, const std::string& value) {
  bool ascii = true;
  // A value is plain ASCII only when every byte is below 0x80; any other value is written as RFC
  // 2047 encoded words.
  for (unsigned char c : value) ascii = ascii && c < 0x80;
  std::string encoded = value;
  if (!ascii) {
    char* text = g_mime_utils_header_encode_text(nullptr, value.c_str(), "utf-8");
    encoded = text ? text : "";
    g_free(text);
  }
  // The raw value is stored with a leading space and a trailing newline.
  g_mime_header_set_raw_value(header, (" " + encoded + "\n").c_str());
}

void set_raw_header(GMimeObject* object, const char* name, const std::string& value) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  GMimeHeader* header = g_mime_header_list_get_header(headers, name);
  if (!header) {
    // A missing header is appended empty and fetched again, so its value is set through the same
    // raw path.
    g_mime_header_list_append(headers, name, "", nullptr);
    header = g_mime_header_list_get_header(headers, name);
  }
  if (header) set_raw_value(header, value);
}

namespace {

// The parameter lists of an object: its content type's and its disposition's.
std::vector<GMimeParamList*> parameter_lists(GMimeObject* object) {
  std::vector<GMimeParamList*> out;
  if (GMimeContentType* type = g_mime_object_get_content_type(object)) {
    if (GMimeParamList* list = g_mime_content_type_get_parameters(type)) out.push_back(list);
  }
  if (GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object)) {
    if (GMimeParamList* list = g_mime_content_disposition_get_parameters(disposition)) out.push_back(list);
  }
  return out;
}

}  // namespace

std::string parameter_strings(GMimeObject* object) {
  std::string out;
  for (GMimeParamList* list : parameter_lists(object)) {
    for (int i = 0; i < g_mime_param_list_length(list); ++i) {
      GMimeParam* param = g_mime_param_list_get_parameter_at(list, i);
      const char* name = g_mime_param_get_name(param);
      const char* value = g_mime_param_get_value(param);
      // Writes one "name=value" line for each parameter of the content type and the disposition; a
      // null name or value is written as empty.
      out += std::string(name ? name : "") + "=" + (value ? value : "") + "\n";
    }
  }
  return out;
}

std::size_t replace_in_parameters(GMimeObject* object, const std::vector<SurfaceReplacement>& surfaces) {
  std::size_t count = 0;
  for (GMimeParamList* list : parameter_lists(object)) {
    for (int i = 0; i < g_mime_param_list_length(list); ++i) {
      GMimeParam* param = g_mime_param_list_get_parameter_at(list, i);
      const char* value = g_mime_param_get_value(param);
      if (!value) continue;
      const auto spans = find_surfaces(value, surfaces);
      if (spans.empty()) continue;
      g_mime_param_set_value(param, apply_spans(value, spans).c_str());
      // The count is the number of spans replaced, summed over both parameter lists.
      count += spans.size();
    }
  }
  return count;
}

bool is_positional_header(const char* name) {
  for (const char* n : {"From", "To", "Cc", "Subject", "Date"}) {
    // The comparison ignores case, so "SUBJECT" is positional too.
    if (g_ascii_strcasecmp(name, n) == 0) return true;
  }
  return false;
}

// The headers of an object, one per line; those text extraction reads left out.
std::string headers_text(GMimeObject* object) {
  std::string out;
  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  const int count = g_mime_header_list_get_count(headers);
  for (int i = 0; i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    const char* name = g_mime_header_get_name(header);
    // Positional headers are left out only on a message; a part's headers are all listed.
    if (GMIME_IS_MESSAGE(object) && is_positional_header(name)) continue;
    const char* value = g_mime_header_get_value(header);
    out += std::string(name) + ": " + (value ? value : "") + "\n";
  }
  return out;
}

}  // namespace veskor::backend::exporting
