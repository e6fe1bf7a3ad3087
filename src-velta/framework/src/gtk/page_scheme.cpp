// The page protocol: the embedded web interface on velta://localhost.
#include <cstring>

#include "app_core.hpp"
#include "velta/page_protocol.hpp"

namespace velta {

namespace {

// Fails a page request with a NOT_FOUND GError carrying the message. It is used for every failure,
// including a malformed address or an unknown host.
void finish_error(WebKitURISchemeRequest* request, const char* message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_page_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  // G_URI_FLAGS_ENCODED keeps the path's percent escapes as they were sent.
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
  if (!parsed) return finish_error(request, "malformed page address");
  std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  std::string path = g_uri_get_path(parsed);
  g_uri_unref(parsed);
  if (host != "localhost" && host != "velta.localhost") return finish_error(request, "unknown page host");
  if (!core->context.assets) return finish_error(request, "no embedded pages");

  auto page = resolve_page_request(*core->context.assets, path, core->context.config.security.csp);
  if (!page) return finish_error(request, "page not found");

  // The page body moves into a heap vector owned by the GBytes and is deleted by the free function
  // once the stream and response let go, so the page is not copied.
  auto* body = new std::vector<std::uint8_t>(std::move(page->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), [](gpointer p) {
    delete static_cast<std::vector<std::uint8_t>*>(p);
  }, body);
  gsize size = g_bytes_get_size(bytes);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, gint64(size));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, guint(page->status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, page->content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", page->content_type.c_str());
  // The Content-Security-Policy header is sent only when resolve_page_request returned a policy.
  if (page->content_security_policy)
    soup_message_headers_append(headers, "Content-Security-Policy", page->content_security_policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

void register_page_scheme(AppCore& core) {
  webkit_web_context_register_uri_scheme(core.web_context, "velta", on_page_request, &core, nullptr);
  auto* security = webkit_web_context_get_security_manager(core.web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "velta");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "velta");
}

}  // namespace velta
