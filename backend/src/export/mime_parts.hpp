#pragma once

#include <gmime/gmime.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/text_spans.hpp"

// The pieces of GMime the e-mail export works with.
namespace veskor::backend::exporting {

struct Unref {
  void operator()(gpointer p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref>;

// GMime and libgsf set up once for the process (through the e-mail readers
// of text extraction, which own that set-up).
void init_gmime();
void init_gsf();

// Throws ExportFailure when the bytes are no message.
Ref<GMimeMessage> parse_message(std::string_view bytes);
std::string message_bytes(GMimeMessage* message);

// Sets a text part's content with the transfer encoding that suits it.
void set_text(GMimeTextPart* part, const std::string& text);

// A leaf of the MIME tree with the multipart that holds it (none for the top).
struct Leaf {
  GMimeObject* object;
  GMimeMultipart* parent;
  int index;
};
// Every leaf under `object`; throws ExportFailure for absurdly deep nesting.
void collect_leaves(GMimeObject* object, GMimeMultipart* parent, int index, std::vector<Leaf>& out,
                    int depth = 0);
bool is_attachment(GMimeObject* object);

// A small text file standing in for a removed attachment.
GMimeObject* placeholder_attachment(int number);
// Puts `replacement` in the leaf's place; takes over the caller's reference.
void replace_leaf(GMimeMessage* message, const Leaf& leaf, GMimeObject* replacement);

// Writes a header value as it stands (encoded where it leaves ASCII).
void set_raw_value(GMimeHeader* header, const std::string& value);
void set_raw_header(GMimeObject* object, const char* name, const std::string& value);

// The parameters of an object's content type and disposition (a file name,
// a name, a charset, ...) as a reader gets them: the pieces of a long or
// encoded value joined and decoded (RFC 2231: name*0="..."; name*1="...",
// filename*=utf-8''...); "name=value", one a line.
std::string parameter_strings(GMimeObject* object);

// Replaces the surfaces in those parameter values, decoded; the header is
// written anew from them. Answers how many were replaced.
std::size_t replace_in_parameters(GMimeObject* object, const std::vector<SurfaceReplacement>& surfaces);

// The headers text extraction reads: From, To, Cc, Subject, Date.
bool is_positional_header(const char* name);
// The headers of an object, one per line; for a message those text
// extraction reads are left out.
std::string headers_text(GMimeObject* object);

}  // namespace veskor::backend::exporting
