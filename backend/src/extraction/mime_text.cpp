#include "extraction/mime_text.hpp"

#include "util/utf8.hpp"

namespace veskor::backend::extraction {

std::string address_header(InternetAddressList* list) {
  if (!list || internet_address_list_length(list) == 0) return {};
  char* text = internet_address_list_to_string(list, nullptr, FALSE);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

std::string text_of(GMimeTextPart* part) {
  char* text = g_mime_text_part_get_text(part);
  if (!text) return {};
  std::string out(text);
  g_free(text);
  return util::is_valid_utf8(out) ? out : std::string();
}

}  // namespace veskor::backend::extraction
