/*
 * Writes an anonymized e-mail in two ways. write_eml parses the original and rebuilds, through
 * compose, the text that text extraction read: header lines first, then the body and the other
 * shown parts. It maps the replacement spans onto each segment and writes header and part values
 * back by position. It then drops tracing headers, searches parameters, the remaining headers and
 * the HTML or unshown text parts for surfaces, and swaps each attachment for a placeholder part.
 * write_eml_from_msg builds a new message from an Outlook message's anonymized text.
 * eml_text_outside_body gathers what extraction did not read, so that a check can search it.
 */
#include "export/mail_writer.hpp"

#include <gmime/gmime.h>
#include <gsf/gsf.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>

#include "export/link_targets.hpp"
#include "export/mime_parts.hpp"
#include "export/text_spans.hpp"
#include "extraction/html_text.hpp"
#include "extraction/mime_text.hpp"
#include "extraction/text_encoding.hpp"

namespace veskor::backend::exporting {
namespace {

// Searches the surfaces in the values of all headers of an object.
void replace_in_headers(GMimeObject* object, const std::vector<SurfaceReplacement>& surfaces,
                        const std::function<bool(const char*)>& skip) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  const int count = g_mime_header_list_get_count(headers);
  for (int i = 0; i < count; ++i) {
    GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
    const char* name = g_mime_header_get_name(header);
    // The message passes is_positional_header as skip, because From, To, Cc, Subject and Date were
    // already written by position and must not be searched a second time.
    if (skip && skip(name)) continue;
    const char* value = g_mime_header_get_value(header);
    if (!value) continue;
    const auto spans = find_surfaces(value, surfaces);
    if (spans.empty()) continue;
    // Only a header with a match is rewritten, and set_raw_value stores the new value without
    // parsing it.
    set_raw_value(header, apply_spans(value, spans));
  }
}

// The message's text as text extraction composes it, with the place of each
// header value and of the body.
struct Segment {
  std::string label;  // header name, or empty for a part's text
  // The part whose text this is; null for a header line.
  GMimeObject* part = nullptr;
  // begin and end are byte offsets into the composed text; value holds the same bytes, so a
  // replacement can be applied to the segment alone.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string value;
};

// The composed text has to equal the document text byte for byte, because the spans of the
// replacements are offsets into that text. Any difference in a label or separator sends write_eml
// to its fallback search.
std::vector<Segment> compose(GMimeMessage* message, const std::vector<std::pair<GMimeObject*, std::string>>& parts,
                             std::string& text) {
  std::vector<Segment> segments;
  const char* subject = g_mime_message_get_subject(message);
  const char* date = g_mime_object_get_header(GMIME_OBJECT(message), "Date");
  const std::pair<const char*, std::string> lines[] = {
      {"From", extraction::address_header(g_mime_message_get_from(message))},
      {"To", extraction::address_header(g_mime_message_get_to(message))},
      {"Cc", extraction::address_header(g_mime_message_get_cc(message))},
      {"Subject", subject ? subject : ""},
      {"Date", date ? date : ""}};
  for (const auto& [label, value] : lines) {
    // An empty value writes no line. "From" with value "a@b" appends "From: a@b\n", and its
    // segment runs from 6 to 9, past "From: " and before the newline.
    if (value.empty()) continue;
    text += std::string(label) + ": ";
    segments.push_back({label, nullptr, text.size(), text.size() + value.size(), value});
    text += value + "\n";
  }
  bool first = true;
  for (const auto& [part, value] : parts) {
    if (value.empty()) continue;
    // One newline goes before the first part and two between later parts; an empty part adds
    // nothing, not even a separator.
    text += first ? "\n" : "\n\n";
    first = false;
    segments.push_back({"", part, text.size(), text.size() + value.size(), value});
    text += value;
  }
  return segments;
}

// The spans that fall inside a segment, moved to the segment's own offsets.
std::vector<ByteSpan> spans_within(const std::vector<ByteSpan>& spans, const Segment& segment) {
  std::vector<ByteSpan> out;
  for (const ByteSpan& span : spans) {
    // A span that reaches outside a segment, into a label or a newline, is left out here. With a
    // segment beginning at 6, the span 6–9 becomes 0–3.
    if (span.begin >= segment.begin && span.end <= segment.end) {
      out.push_back({span.begin - segment.begin, span.end - segment.begin, span.placeholder});
    }
  }
  return out;
}

void set_positional_header(GMimeMessage* message, const std::string& label, const std::string& value) {
  // Subject is set through GMime with a utf-8 charset. The other positional headers are set raw,
  // so that an address parser never sees the placeholder text.
  if (label == "Subject") g_mime_message_set_subject(message, value.c_str(), "utf-8");
  else set_raw_header(GMIME_OBJECT(message), label.c_str(), value);
}

bool has_segment(const std::vector<Segment>& segments, GMimeObject* part) {
  for (const Segment& segment : segments) {
    if (segment.part == part) return true;
  }
  return false;
}

// A part's content set to the anonymized text (a report part keeps its type).
void set_part_text(GMimeObject* part, const std::string& text) {
  if (GMIME_IS_TEXT_PART(part)) {
    set_text(GMIME_TEXT_PART(part), text);
    return;
  }
  // A part that is not a text part gets its content from a memory stream, and then the best
  // content encoding for 7-bit transport.
  Ref<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(text.data(), text.size()));
  Ref<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(GMIME_PART(part), content.get());
  g_mime_part_set_content_encoding(
      GMIME_PART(part), g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
}

// Headers that mean nothing to the reader (transport and tracing: Received,
// Message-ID, X-Mailer, Authentication-Results, DKIM signatures, ...) leave
// the message. A message keeps those text extraction reads, where a reply
// goes, and those that describe its content; a part only the latter.
void drop_unread_headers(GMimeObject* object, bool message) {
  GMimeHeaderList* headers = g_mime_object_get_header_list(object);
  // The list is walked from the end, so removing header i does not shift the indices still to be
  // visited.
  for (int i = g_mime_header_list_get_count(headers) - 1; i >= 0; --i) {
    const char* name = g_mime_header_get_name(g_mime_header_list_get_header_at(headers, i));
    if (!name) continue;
    // "Content-" is compared on its 8 characters without regard to case, so "content-type" and
    // "Content-Disposition" both stay.
    const bool kept = g_ascii_strncasecmp(name, "Content-", 8) == 0 || g_ascii_strcasecmp(name, "MIME-Version") == 0 ||
                      (message && (is_positional_header(name) || g_ascii_strcasecmp(name, "Reply-To") == 0));
    if (!kept) g_mime_header_list_remove_at(headers, i);
  }
}

// Counts an Outlook file's attachments as the top-level children of its OLE storage whose name
// starts with "__attach_version1.0_". Input that does not open as such a storage counts 0.
int count_msg_attachments(std::string_view bytes) {
  init_gsf();
  Ref<GsfInput> input(gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                           static_cast<gsf_off_t>(bytes.size()), FALSE));
  if (!input) return 0;
  GError* error = nullptr;
  Ref<GsfInfile> root(gsf_infile_msole_new(input.get(), &error));
  // Only the error is freed here; a storage that failed to open shows as a null root just below.
  if (error) g_error_free(error);
  if (!root) return 0;
  int count = 0;
  for (int i = 0; i < gsf_infile_num_children(root.get()); ++i) {
    const char* name = gsf_infile_name_by_index(root.get(), i);
    // rfind with position 0 is a starts-with test.
    if (name && std::string_view(name).rfind("__attach_version1.0_", 0) == 0) ++count;
  }
  return count;
}

}  // namespace

ExportedFile write_eml(const ExportSource& source) {
  Ref<GMimeMessage> message = parse_message(source.original_bytes);
  const auto surfaces = surfaces_of(source.replacements);
  ExportedFile file;
  file.content_type = "message/rfc822";

  std::vector<Leaf> leaves;
  if (GMimeObject* top = g_mime_message_get_mime_part(message.get())) collect_leaves(top, nullptr, 0, leaves);
  std::vector<GMimeObject*> objects;
  for (const Leaf& leaf : leaves) objects.push_back(leaf.object);
  const extraction::MessageTexts texts = extraction::message_texts(objects);
  std::vector<std::pair<GMimeObject*, std::string>> parts;
  if (texts.body) parts.emplace_back(texts.body, extraction::part_text(texts.body));
  for (GMimeObject* part : texts.others) parts.emplace_back(part, extraction::part_text(part));
  std::string composed;
  const std::vector<Segment> segments = compose(message.get(), parts, composed);

  std::optional<std::vector<ByteSpan>> spans;
  // Offsets from the review are used only when the composed text equals the document text exactly.
  // Otherwise the export warns, and the surfaces are searched in the composed text.
  if (composed == source.document_text) spans = byte_spans(source.document_text, source.replacements);
  if (!spans) {
    file.warning_codes.emplace_back(kWarnTextMapMismatch);
    spans = find_surfaces(composed, surfaces);
  }
  std::size_t placed = 0;
  for (const Segment& segment : segments) {
    const auto own = spans_within(*spans, segment);
    // placed counts the spans that landed inside some segment; a span across a boundary is never
    // counted.
    placed += own.size();
    // Returned headers are written as read, without their tracing fields.
    if (own.empty() && !(segment.part && extraction::is_returned_headers(segment.part))) continue;
    const std::string value = apply_spans(segment.value, own);
    if (!segment.label.empty()) set_positional_header(message.get(), segment.label, value);
    // An HTML part is searched for the surfaces below: its markup has no
    // place for text set by position.
    else if (!extraction::is_html(segment.part)) set_part_text(segment.part, value);
  }
  // Fewer placed spans than found means some span crossed a segment boundary and was not written.
  if (placed < spans->size()) file.warning_codes.emplace_back(kWarnReplacementUnplaced);

  // A name or file name is searched for every part of a person's name, its
  // pieces joined and decoded, before the headers are searched as they stand.
  const auto name_surfaces = link_target_surfaces(source);
  // Headers are dropped first, so removed headers are never searched. Parameters are then searched
  // with the name-part surfaces, and the remaining headers with the plain surfaces.
  drop_unread_headers(GMIME_OBJECT(message.get()), true);
  replace_in_parameters(GMIME_OBJECT(message.get()), name_surfaces);
  replace_in_headers(GMIME_OBJECT(message.get()), surfaces, is_positional_header);
  int number = 0;
  for (const Leaf& leaf : leaves) {
    if (is_attachment(leaf.object)) {
      // Attachments are numbered from 1 in leaf order, which gives removed-attachment-1.txt and so
      // on. An attachment gets no other treatment.
      replace_leaf(message.get(), leaf, placeholder_attachment(++number));
      continue;
    }
    drop_unread_headers(leaf.object, false);
    replace_in_parameters(leaf.object, name_surfaces);
    replace_in_headers(leaf.object, surfaces, nullptr);
    if (GMIME_IS_TEXT_PART(leaf.object) && (extraction::is_html(leaf.object) || !has_segment(segments, leaf.object))) {
      // HTML (its link targets too) and text parts the reader does not
      // show: searched for the surfaces.
      const std::string text = extraction::text_of(GMIME_TEXT_PART(leaf.object));
      // HTML is searched for the URL forms too, because its links write values percent-encoded.
      const auto found = find_surfaces(text, extraction::is_html(leaf.object) ? with_url_forms(surfaces) : surfaces);
      if (!found.empty()) set_text(GMIME_TEXT_PART(leaf.object), apply_spans(text, found));
    }
  }
  file.attachments_replaced = number;
  file.bytes = message_bytes(message.get());
  return file;
}

ExportedFile write_eml_from_msg(const ExportSource& source) {
  init_gmime();
  ExportedFile file;
  file.content_type = "message/rfc822";
  Ref<GMimeMessage> message(g_mime_message_new(TRUE));
  // The header lines are read off a view of the anonymized text, in the format that compose writes
  // them.
  std::string_view text = source.anonymized_text;
  // The anonymized text begins with the header lines text extraction wrote.
  while (!text.empty() && text.front() != '\n') {
    // When no newline is left, find gives npos, and the rest of the text is taken as the last
    // line.
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = text.substr(0, end);
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) break;
    const std::string label(line.substr(0, colon));
    // Reading stops at the first line that is not "Label: value" with a positional label, and that
    // line starts the body. For "Subject: Hi\n\nBody", Subject is set to "Hi", the blank line is
    // removed below, and "Body" becomes the body.
    if (!is_positional_header(label.c_str())) break;
    set_positional_header(message.get(), label, std::string(line.substr(colon + 2)));
    // min covers a last header line that has no newline after it.
    text.remove_prefix(std::min(text.size(), end + 1));
  }
  if (!text.empty() && text.front() == '\n') text.remove_prefix(1);
  GMimeTextPart* body = g_mime_text_part_new_with_subtype("plain");
  set_text(body, std::string(text));
  const int attachments = count_msg_attachments(source.original_bytes);
  if (attachments == 0) {
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(body));
  } else {
    GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
    g_mime_multipart_add(mixed, GMIME_OBJECT(body));
    for (int i = 1; i <= attachments; ++i) {
      GMimeObject* placeholder = placeholder_attachment(i);
      // The multipart holds its own reference to each placeholder, so the local one is released at
      // once.
      g_mime_multipart_add(mixed, placeholder);
      g_object_unref(placeholder);
    }
    g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed));
    g_object_unref(mixed);
  }
  // The message or the multipart now holds the body, so the local reference is released.
  g_object_unref(body);
  file.attachments_replaced = attachments;
  file.bytes = message_bytes(message.get());
  return file;
}

std::vector<PartText> eml_text_outside_body(std::string_view bytes) {
  Ref<GMimeMessage> message = parse_message(bytes);
  // The message's headers other than the positional ones, which headers_text leaves out.
  std::vector<PartText> out{{"headers", headers_text(GMIME_OBJECT(message.get()))}};
  std::vector<Leaf> leaves;
  if (GMimeObject* top = g_mime_message_get_mime_part(message.get())) collect_leaves(top, nullptr, 0, leaves);
  std::vector<GMimeObject*> objects;
  for (const Leaf& leaf : leaves) objects.push_back(leaf.object);
  const extraction::MessageTexts texts = extraction::message_texts(objects);
  std::string parts;
  for (const Leaf& leaf : leaves) {
    // A leaf's headers are added for every leaf, so file names in its parameters are searched as
    // well.
    parts += headers_text(leaf.object);
    if (GMIME_IS_MESSAGE_PART(leaf.object)) continue;  // removed by every export
    if (leaf.object == texts.body) continue;            // read back as the document text
    // shown means text extraction reads the part as one of the other texts beside the body.
    const bool shown = std::find(texts.others.begin(), texts.others.end(), leaf.object) != texts.others.end();
    if (GMIME_IS_TEXT_PART(leaf.object)) {
      // A shown plain-text part is already in the document text. An HTML part is always added,
      // even when shown.
      if (shown && !extraction::is_html(leaf.object)) continue;
      const std::string text = extraction::text_of(GMIME_TEXT_PART(leaf.object));
      // HTML raw as well, so that a link target or attribute counts.
      parts += (extraction::is_html(leaf.object) ? extraction::html_to_text(text) + "\n" + text : text) + "\n";
    } else if (!shown) {
      parts += extraction::part_text(leaf.object) + "\n";
    }
  }
  out.push_back({"message parts", parts});
  return out;
}

}  // namespace veskor::backend::exporting
