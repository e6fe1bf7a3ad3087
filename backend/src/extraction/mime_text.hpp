#pragma once

#include <gmime/gmime.h>

#include <string>
#include <vector>

namespace veskor::backend::extraction {

// How a message's addresses and text parts read as text; the e-mail export
// reads them the same way when it writes a message back.

// An address list as "Name <addr>, ..." (international domain names in
// Unicode, not in their ASCII form); empty when there is none.
std::string address_header(InternetAddressList* list);

// A text part's content as UTF-8 (empty when it is no valid UTF-8).
std::string text_of(GMimeTextPart* part);

// Whether a leaf was attached (a file or a forwarded message) rather than
// written as part of the message.
bool is_attached(GMimeObject* part);

// The parts of a message whose text the reader sees, in the order of the
// message: the body (the first non-empty text/plain that is not attached,
// else the first such text/html) and every other written part that holds
// text (further text parts, delivery reports and the returned headers of a
// bounce); an HTML part that only repeats a plain body is left out.
struct MessageTexts {
  GMimeObject* body = nullptr;
  bool body_html = false;
  std::vector<GMimeObject*> others;
};
MessageTexts message_texts(const std::vector<GMimeObject*>& leaves);

// The text of one of those parts as the reader shows it (HTML as text, of
// returned headers only the fields a reader makes sense of).
std::string part_text(GMimeObject* part);
bool is_html(GMimeObject* part);
// A bounce's returned header block, whose text is always written anew.
bool is_returned_headers(GMimeObject* part);

}  // namespace veskor::backend::extraction
