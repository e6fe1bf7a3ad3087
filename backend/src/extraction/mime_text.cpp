// Addresses and text parts of a parsed message as text.
#include "extraction/mime_text.hpp"

#include <algorithm>
#include <string_view>

#include "extraction/html_text.hpp"
#include "extraction/text_encoding.hpp"
#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

// "user@xn--bcher-kva.example" as "user@bücher.example".
std::string unicode_address(const char* addr) {
  // A null address reads as empty. Only the part after the last '@' is converted, and only when it
  // holds an ASCII-encoded label; anything else comes back as given.
  std::string out = addr ? addr : "";
  const std::size_t at = out.rfind('@');
  if (at == std::string::npos || out.find("xn--", at) == std::string::npos) return out;
  // The conversion may fail and return null, and its result is also rejected unless it is valid
  // UTF-8; in both cases the address keeps its ASCII form, and g_free accepts the null.
  gchar* domain = g_hostname_to_unicode(out.c_str() + at + 1);
  if (domain && util::is_valid_utf8(domain)) out = out.substr(0, at + 1) + domain;
  g_free(domain);
  return out;
}

// Message parts that are reports written for the reader (not messages).
bool is_report(GMimeObject* part) {
  // Each listed subtype is a machine-written report under the message/ type; text parts and other
  // message/ types are not reports.
  GMimeContentType* type = g_mime_object_get_content_type(part);
  for (const char* subtype : {"delivery-status", "global-delivery-status", "disposition-notification",
                              "global-disposition-notification", "feedback-report", "global-headers"}) {
    if (g_mime_content_type_is_type(type, "message", subtype)) return true;
  }
  return false;
}

// The header fields of a returned header block a reader makes sense of
// (From, To, Cc, Subject, Date, Reply-To), with their continuation lines;
// transport and tracing fields (Received, Message-ID, ...) are left out.
std::string reader_header_fields(std::string_view block) {
  // The block is cut at each '\n', the last line ending at the block's end. keep remembers whether
  // the latest field was kept, so folded continuation lines (starting with a space or tab) follow
  // their field; a line without a colon ends the field and is dropped. For example "Received: a\n
  // b\nSubject: Hi\n" gives "Subject: Hi\n".
  std::string out;
  bool keep = false;
  std::size_t at = 0;
  while (at < block.size()) {
    const std::size_t end = std::min(block.find('\n', at), block.size());
    const std::string_view line = block.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      if (keep) out.append(line).append("\n");
      continue;
    }
    keep = false;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name(line.substr(0, colon));
    for (const char* kept : {"From", "To", "Cc", "Subject", "Date", "Reply-To"}) {
      // Names compare without regard to ASCII case, so "SUBJECT" is kept too; the name is
      // everything before the first colon, untrimmed.
      if (g_ascii_strcasecmp(name.c_str(), kept) == 0) keep = true;
    }
    if (keep) out.append(line).append("\n");
  }
  return out;
}

bool is_type(GMimeObject* part, const char* subtype) {
  // The text-part check comes first, so a caller that passes this test may cast the part to a text
  // part, as message_texts does.
  return GMIME_IS_TEXT_PART(part) && g_mime_content_type_is_type(g_mime_object_get_content_type(part), "text", subtype);
}

}  // namespace

std::string address_header(InternetAddressList* list) {
  if (!list || internet_address_list_length(list) == 0) return {};
  std::string out;
  for (int i = 0; i < internet_address_list_length(list); ++i) {
    InternetAddress* address = internet_address_list_get_address(list, i);
    // Groups are written as the library formats them; only single mailboxes get their domain
    // rewritten below. An address that formats to nothing is dropped, so no empty entry or stray
    // separator appears.
    char* text = internet_address_to_string(address, nullptr, FALSE);
    std::string one = text ? text : "";
    g_free(text);
    if (INTERNET_ADDRESS_IS_MAILBOX(address)) {
      // The library writes the domain in its ASCII form; the reader sees it in Unicode.
      const char* idn = internet_address_mailbox_get_idn_addr(INTERNET_ADDRESS_MAILBOX(address));
      const std::string ascii = idn ? idn : "";
      const std::string unicode = unicode_address(idn);
      // The ASCII address is searched for from the end of the formatted text, past any display
      // name, and replaced only when the Unicode form differs; if it is not found the text stays
      // as formatted.
      const std::size_t at = ascii.empty() || unicode == ascii ? std::string::npos : one.rfind(ascii);
      if (at != std::string::npos) one.replace(at, ascii.size(), unicode);
    }
    if (one.empty()) continue;
    out += (out.empty() ? "" : ", ") + one;
  }
  return out;
}

std::string text_of(GMimeTextPart* part) {
  char* text = g_mime_text_part_get_text(part);
  if (!text) return {};
  std::string out(text);
  g_free(text);
  // Invalid UTF-8 gives an empty string, which message_texts treats like an empty part.
  return util::is_valid_utf8(out) ? out : std::string();
}

bool is_attached(GMimeObject* part) {
  return GMIME_IS_MESSAGE_PART(part) || (GMIME_IS_PART(part) && g_mime_part_is_attachment(GMIME_PART(part)));
}

bool is_html(GMimeObject* part) { return is_type(part, "html"); }

bool is_returned_headers(GMimeObject* part) {
  GMimeContentType* type = g_mime_object_get_content_type(part);
  return g_mime_content_type_is_type(type, "text", "rfc822-headers") ||
         g_mime_content_type_is_type(type, "message", "global-headers");
}

// Report parts that are not text parts have their content written to a memory stream and decoded
// from the raw bytes, an undecodable one reading as empty. Returned header blocks are reduced to
// the reader's fields on both paths.
std::string part_text(GMimeObject* part) {
  if (GMIME_IS_TEXT_PART(part)) {
    const std::string text = normalize_line_breaks(text_of(GMIME_TEXT_PART(part)));
    if (is_returned_headers(part)) return reader_header_fields(text);
    return is_html(part) ? html_to_text(text) : text;
  }
  if (!GMIME_IS_PART(part) || !is_report(part)) return {};
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
  if (!content) return {};
  GMimeStream* stream = g_mime_stream_mem_new();
  g_mime_data_wrapper_write_to_stream(content, stream);
  GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
  std::string raw(reinterpret_cast<const char*>(bytes->data), bytes->len);
  g_object_unref(stream);
  const std::string text = normalize_line_breaks(decode_text_to_utf8(raw).value_or(std::string()));
  return is_returned_headers(part) ? reader_header_fields(text) : text;
}

MessageTexts message_texts(const std::vector<GMimeObject*>& leaves) {
  MessageTexts texts;
  // All leaves are tried for a non-empty, unattached text/plain before any text/html is
  // considered, so a later plain part beats an earlier HTML one.
  for (const char* subtype : {"plain", "html"}) {
    for (GMimeObject* leaf : leaves) {
      if (!is_attached(leaf) && is_type(leaf, subtype) && !text_of(GMIME_TEXT_PART(leaf)).empty()) {
        texts.body = leaf;
        texts.body_html = std::string_view(subtype) == "html";
        break;
      }
    }
    if (texts.body) break;
  }
  for (GMimeObject* leaf : leaves) {
    if (leaf == texts.body || is_attached(leaf)) continue;
    const bool text = GMIME_IS_TEXT_PART(leaf) || (GMIME_IS_PART(leaf) && is_report(leaf));
    if (!text) continue;
    // The HTML twin of a plain body says the same; it is searched, not shown twice.
    if (is_html(leaf) && texts.body && !texts.body_html) continue;
    // Checked on the shown text, so an HTML part holding only markup is dropped too.
    if (part_text(leaf).find_first_not_of(" \t\n") == std::string::npos) continue;
    texts.others.push_back(leaf);
  }
  return texts;
}

}  // namespace veskor::backend::extraction
