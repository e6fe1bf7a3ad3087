/*
 * Turns an RFC 822 message into text using GMime. The message is parsed from memory, and its From,
 * To, Cc, Subject and Date headers are written as labelled lines. A walk of the MIME tree collects
 * leaf parts and attachment names. message_texts picks the body and the other readable parts from
 * those leaves, and their text follows the headers. Warnings report an unreadable body, skipped
 * attachments and a part count over the limit.
 */
#include "extraction/email_text.hpp"

#include <gmime/gmime.h>

#include <mutex>
#include <string>
#include <vector>

#include "extraction/mime_text.hpp"

namespace veskor::backend::extraction {
namespace {

// The ceiling on visited parts; multipart containers count toward it as well as leaves.
constexpr int kMaxParts = 500;

// Drops one GObject reference when it leaves scope. The pointer may be null when construction
// failed.
template <typename T>
struct GObjectRef {
  T* ptr = nullptr;
  ~GObjectRef() {
    if (ptr) g_object_unref(ptr);
  }
};

struct Walk {
  std::vector<GMimeObject*> leaves;
  std::vector<std::string> attachments;
  int parts = 0;
  bool parts_limited = false;
};

// Callback for g_mime_multipart_foreach, which descends into nested parts itself, so this function
// does not recurse. The first argument, the parent, is unused.
void visit(GMimeObject*, GMimeObject* part, gpointer data) {
  auto& walk = *static_cast<Walk*>(data);
  // Past the limit, parts are still counted but no longer collected or named.
  if (++walk.parts > kMaxParts) {
    walk.parts_limited = true;
    return;
  }
  if (GMIME_IS_MULTIPART(part)) return;  // its parts are visited in turn
  walk.leaves.push_back(part);
  // A message part is both kept as a leaf and named as an attachment, by its subject or else
  // "message".
  if (GMIME_IS_MESSAGE_PART(part)) {
    // A forwarded message travels as a part of its own; it is not read.
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
    const char* subject = inner ? g_mime_message_get_subject(inner) : nullptr;
    walk.attachments.push_back(subject && *subject ? subject : "message");
  } else if (GMIME_IS_PART(part) && g_mime_part_is_attachment(GMIME_PART(part))) {
    const char* name = g_mime_part_get_filename(GMIME_PART(part));
    walk.attachments.push_back(name ? name : "unnamed");
  }
}

}  // namespace

ExtractionResult extract_eml(std::string_view bytes, const ExtractionLimits&) {
  static std::once_flag initialised;
  // GMime's global setup runs once per process, safely across threads, before the first parse.
  std::call_once(initialised, [] { g_mime_init(); });

  GObjectRef<GMimeStream> stream{g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size())};
  GObjectRef<GMimeParser> parser{g_mime_parser_new_with_stream(stream.ptr)};
  GObjectRef<GMimeMessage> message{g_mime_parser_construct_message(parser.ptr, nullptr)};
  if (!message.ptr) return ExtractionResult::fail(kExtractionFailed, "The file is not an e-mail message.");

  const std::string from = address_header(g_mime_message_get_from(message.ptr));
  const std::string to = address_header(g_mime_message_get_to(message.ptr));
  const std::string cc = address_header(g_mime_message_get_cc(message.ptr));
  const char* subject = g_mime_message_get_subject(message.ptr);
  const char* date = g_mime_object_get_header(GMIME_OBJECT(message.ptr), "Date");
  // A parse with none of From, To, Subject or Date is rejected even though GMime built a message
  // object.
  if (from.empty() && to.empty() && !subject && !date) {
    return ExtractionResult::fail(kExtractionFailed, "The file is not an e-mail message.");
  }

  Walk walk;
  // The root is visited directly because the foreach covers only the parts below a multipart. A
  // single-part body gets only this call.
  if (GMimeObject* body = g_mime_message_get_mime_part(message.ptr)) {
    visit(nullptr, body, &walk);
    if (GMIME_IS_MULTIPART(body)) g_mime_multipart_foreach(GMIME_MULTIPART(body), visit, &walk);
  }

  ExtractedDocument document;
  document.extraction_method = "eml";
  auto line = [&](const char* label, const std::string& value) {
    if (!value.empty()) document.text += std::string(label) + ": " + value + "\n";
  };
  line("From", from);
  line("To", to);
  line("Cc", cc);
  line("Subject", subject ? subject : "");
  line("Date", date ? date : "");
  // The body, then every other part written for the reader (a delivery
  // report, the headers a bounce returns), each after an empty line.
  const MessageTexts texts = message_texts(walk.leaves);
  const std::string body = texts.body ? part_text(texts.body) : std::string();
  if (!body.empty()) document.text += "\n" + body;
  for (GMimeObject* part : texts.others) document.text += "\n\n" + part_text(part);

  // This warning needs at least one part, no readable text and no attachment. A message made only
  // of attachments gets the attachment warning instead.
  if (!texts.body && texts.others.empty() && walk.parts > 0 && walk.attachments.empty()) {
    document.warnings.push_back({"EMAIL_BODY_UNAVAILABLE",
                                 "The message body could not be read; only the headers were processed.", {}});
  }
  if (!walk.attachments.empty()) {
    std::string names;
    // Names are joined with ", ": "a.pdf" and "b.png" give "a.pdf, b.png", which is also passed as
    // the "names" parameter.
    for (const auto& name : walk.attachments) names += (names.empty() ? "" : ", ") + name;
    document.warnings.push_back({"EMAIL_ATTACHMENT_UNSUPPORTED", "Attachments were not read: " + names,
                                 {{"names", names}}});
  }
  if (walk.parts_limited) {
    document.warnings.push_back({"EMAIL_PARTS_LIMIT", "The message has more parts than can be processed.", {}});
  }
  return ExtractionResult::ok(std::move(document));
}

}  // namespace veskor::backend::extraction
