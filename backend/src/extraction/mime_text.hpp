#pragma once

#include <gmime/gmime.h>

#include <string>

namespace veskor::backend::extraction {

// How a message's addresses and text parts read as text; the e-mail export
// reads them the same way when it writes a message back.

// An address list as "Name <addr>, ..."; empty when there is none.
std::string address_header(InternetAddressList* list);

// A text part's content as UTF-8 (empty when it is no valid UTF-8).
std::string text_of(GMimeTextPart* part);

}  // namespace veskor::backend::extraction
