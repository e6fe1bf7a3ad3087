// The command channel: pages POST to ipc://localhost/<command> with JSON
// arguments and get JSON, raw bytes or an error message back.
#include <memory>
#include <string>

#include "app_core.hpp"
#include "velta/capability.hpp"
#include "velta/command_body.hpp"
#include "velta/ipc_caller.hpp"
#include "velta/url.hpp"

namespace velta {

namespace {

// Velta-Answer tells the page which kind of body it got ("json", "bytes" or "error"). Whether the
// request carried Velta-Invoke is passed on to refuse_caller.
constexpr const char* kAnswerHeader = "Velta-Answer";
constexpr const char* kInvokeHeader = "Velta-Invoke";
// Each asynchronous body read asks for at most 256 KiB (262144 bytes).
constexpr gsize kReadChunk = 256 * 1024;

// Returns the first value of a header, or nothing when the header set or the header is missing, so
// a missing header can be told apart from an empty one.
std::optional<std::string> header(SoupMessageHeaders* headers, const char* name) {
  if (!headers) return std::nullopt;
  const char* v = soup_message_headers_get_one(headers, name);
  if (!v) return std::nullopt;
  return std::string(v);
}

// Fails the request with a permission-denied GError that carries the reason. The GError is only
// lent to WebKit and is freed here.
void refuse(WebKitURISchemeRequest* request, const std::string& reason) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, reason.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Finishes the request with an answer; main thread only.
void finish(WebKitURISchemeRequest* request, const std::string& allow_origin, Answer answer) {
  // The answer becomes one byte buffer plus a kind, a MIME type and a status. For example,
  // Answer::fail("x") gives the body "x", kind "error", plain text and status 400; JSON and bytes
  // go out with 200.
  std::shared_ptr<std::vector<std::uint8_t>> bytes;
  const char* kind = "json";
  const char* type = "application/json";
  guint status = 200;
  switch (answer.kind) {
    case Answer::Kind::Json: {
      // The JSON is dumped compactly (indent -1), and invalid UTF-8 is replaced instead of
      // throwing, so a command that stored bad bytes in a string still gets an answer.
      auto text = answer.json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      bytes = std::make_shared<std::vector<std::uint8_t>>(text.begin(), text.end());
      break;
    }
    case Answer::Kind::Bytes:
      // A Bytes answer without a buffer becomes an empty vector, so bytes->data() below always has
      // a vector behind it.
      bytes = answer.bytes ? answer.bytes : std::make_shared<std::vector<std::uint8_t>>();
      kind = "bytes";
      type = "application/octet-stream";
      break;
    case Answer::Kind::Error:
      bytes = std::make_shared<std::vector<std::uint8_t>>(answer.error.begin(), answer.error.end());
      kind = "error";
      type = "text/plain; charset=utf-8";
      status = 400;
      break;
  }
  // The stream reads straight out of the answer's buffer: no copy for bytes.
  auto* holder = new std::shared_ptr<std::vector<std::uint8_t>>(bytes);
  // The GBytes points into the vector and keeps it alive through a heap-held copy of the
  // shared_ptr. The free function deletes that copy when GLib drops its last reference, which can
  // be after this function returns.
  GBytes* data = g_bytes_new_with_free_func(bytes->data(), bytes->size(), [](gpointer p) {
    delete static_cast<std::shared_ptr<std::vector<std::uint8_t>>*>(p);
  }, holder);
  // The stream takes its own reference to the GBytes, and the response takes one to the stream, so
  // the local references are dropped right away.
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  auto* response = webkit_uri_scheme_response_new(stream, gint64(bytes->size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type);
  // Access-Control-Allow-Origin echoes the caller's origin worked out in on_ipc_request.
  // Expose-Headers lets the page's script read Velta-Answer and Content-Length, and no-store keeps
  // answers out of any cache.
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  soup_message_headers_append(headers, "Content-Length", std::to_string(bytes->size()).c_str());
  soup_message_headers_append(headers, kAnswerHeader, kind);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", allow_origin.c_str());
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Velta-Answer, Content-Length");
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Holds one call while its body is read. A unique_ptr owns it, which is released as the user data
// of each async read and adopted back in on_body_read, so there is one owner at a time. The
// destructor drops the request and body references.
struct PendingCall {
  AppCore* core;
  WebKitURISchemeRequest* request;  // owned reference
  GInputStream* body = nullptr;     // owned reference, may be null
  std::string command;
  std::string label;
  std::string page_url;
  std::string allow_origin;
  std::string buffer;
  // The body's announced length: once that much has arrived the call goes
  // ahead without waiting for one more read to report the end.
  std::optional<std::size_t> announced_length;

  ~PendingCall() {
    if (body) g_object_unref(body);
    g_object_unref(request);
  }
};

void dispatch(std::unique_ptr<PendingCall> call);

// Handles one finished async read. Adopting the call into a unique_ptr first means every return
// frees it. A failed read answers with an error. An empty chunk is the end of the stream and
// dispatches. Any other chunk is appended, and the call then either dispatches or queues the next
// read.
void on_body_read(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  GError* error = nullptr;
  GBytes* chunk = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, &error);
  if (!chunk) {
    std::string reason = error ? error->message : "read failed";
    g_clear_error(&error);
    finish(call->request, call->allow_origin, Answer::fail("the command arguments could not be read: " + reason));
    return;
  }
  gsize size = 0;
  auto* bytes = static_cast<const char*>(g_bytes_get_data(chunk, &size));
  if (size == 0) {
    g_bytes_unref(chunk);
    dispatch(std::move(call));
    return;
  }
  call->buffer.append(bytes, size);
  g_bytes_unref(chunk);
  // Example: with Content-Length 10, a chunk of 6 and then a chunk of 4 make the buffer 10 bytes,
  // and the call dispatches without a further read that would only return 0.
  if (call->announced_length && call->buffer.size() >= *call->announced_length) {
    dispatch(std::move(call));
    return;
  }
  // The stream pointer is taken before call.release(), because the order in which call arguments
  // are evaluated is unspecified.
  auto* stream = call->body;
  g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, nullptr, on_body_read, call.release());
}

// Turns the collected body into an Invoke and routes it. Names of the form
// "plugin:<name>|<command>" pass the capability check and then go to builtin commands and
// plug-ins; every other name goes to the application's handler. Each path ends in the responder,
// which answers or rejects.
void dispatch(std::unique_ptr<PendingCall> call) {
  // A payload that is not an object reaches the command as it is: its
  // argument decoding reports the missing keys by name. Long strings stay in
  // the body, which moves into the call without a copy.
  CommandBody body = parse_command_body(std::move(call->buffer));
  if (!body.valid) {
    finish(call->request, call->allow_origin, Answer::fail("the command arguments are not valid JSON"));
    return;
  }

  // The responder can run on any thread and after the core is gone, so it holds a weak core, its
  // own request reference and a copy of the origin, not pointers into the call, which is destroyed
  // before routing.
  AppCore* core = call->core;
  auto request = call->request;
  g_object_ref(request);
  auto allow_origin = call->allow_origin;
  auto weak = std::weak_ptr<AppCore>(core->shared_from_this());
  Invoke invoke;
  invoke.command = call->command;
  invoke.args = std::move(body.args);
  invoke.body_strings = std::move(body.strings);
  invoke.window_label = call->label;
  invoke.page_url = call->page_url;
  // With a live core, the answer is posted to the main thread, since finish must run there. It is
  // wrapped in a shared_ptr so the posted lambda can be copied. Once the core is gone, only the
  // request reference is dropped.
  invoke.responder = Responder([weak, request, allow_origin](Answer answer) {
    auto core = weak.lock();
    if (!core) {
      g_object_unref(request);
      return;
    }
    auto shared = std::make_shared<Answer>(std::move(answer));
    core->post_main([request, allow_origin, shared] {
      finish(request, allow_origin, std::move(*shared));
      g_object_unref(request);
    });
  });
  // This frees the call and its request reference; the responder's reference keeps the request
  // alive until it is answered.
  call.reset();

  auto app = core->handle();
  constexpr std::string_view prefix = "plugin:";
  // Example: "plugin:fs|read" splits at the first bar into plugin "fs" and command "read".
  // "plugin:|read", "plugin:fs|" and "plugin:fs" are rejected as not found.
  if (std::string_view(invoke.command).substr(0, prefix.size()) == prefix) {
    std::string_view rest = std::string_view(invoke.command).substr(prefix.size());
    auto bar = rest.find('|');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) {
      invoke.responder.reject("Command " + invoke.command + " not found");
      return;
    }
    std::string plugin(rest.substr(0, bar));
    std::string command(rest.substr(bar + 1));
    // The local context is the embedded origin, on either of its hosts.
    auto page = Url::parse(invoke.page_url);
    bool local = page && page->scheme() == "velta" &&
                 (page->hostname() == "localhost" || page->hostname() == "velta.localhost");
    // A page URL that does not parse is rejected as not allowed; local is true only for velta
    // pages on either host.
    if (!page || !core->context.capabilities.allows(invoke.command, invoke.window_label, local, &*page)) {
      invoke.responder.reject(invoke.command + " not allowed. Permissions associated with this command: none");
      return;
    }
    // Builtin commands are tried first, then each plug-in with that name in list order; the first
    // one that handles the command stops the search.
    if (handle_builtin_command(*core, plugin, command, invoke)) return;
    for (auto& p : core->plugins)
      if (p->name() == plugin && p->handle(app, command, invoke)) return;
    invoke.responder.reject("Command " + invoke.command + " not found");
    return;
  }
  // The command is rejected when there is no application handler or when the handler declines it.
  if (!core->handler || !core->handler(app, invoke)) invoke.responder.reject("Command " + invoke.command + " not found");
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* core = static_cast<AppCore*>(data);
  auto* headers = webkit_uri_scheme_request_get_http_headers(request);
  WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
  WindowSlot* slot = view ? core->find_window(view) : nullptr;

  CallerCheck check;
  check.method = webkit_uri_scheme_request_get_http_method(request) ? webkit_uri_scheme_request_get_http_method(request) : "";
  check.known_window = slot != nullptr;
  if (slot && slot->view) {
    if (const char* uri = webkit_web_view_get_uri(slot->view)) check.page_url = uri;
  }
  check.origin = header(headers, "Origin");
  check.referer = header(headers, "Referer");
  check.invoke_header = header(headers, kInvokeHeader).has_value();
  if (auto reason = refuse_caller(check)) return refuse(request, *reason);

  auto command = command_from_path(webkit_uri_scheme_request_get_path(request));
  if (!command) return refuse(request, "malformed command name");

  auto call = std::make_unique<PendingCall>();
  call->core = core;
  call->request = request;
  g_object_ref(request);
  call->command = std::move(*command);
  call->label = slot->label;
  call->page_url = *check.page_url;
  // The allowed origin comes from the Origin header when there is one, otherwise from the page
  // URL; origin_tuple reduces either one.
  call->allow_origin = *origin_tuple(check.origin ? *check.origin : *check.page_url);
  if (auto length = header(headers, "Content-Length")) {
    char* end = nullptr;
    unsigned long long n = std::strtoull(length->c_str(), &end, 10);
    // Content-Length counts only when the whole string is decimal and below 2^31. For example,
    // "12" announces 12, while "12x" or "3000000000" are ignored and the body is read until the
    // stream ends.
    if (end && *end == '\0' && n < (1ull << 31)) {
      call->buffer.reserve(std::size_t(n));
      call->announced_length = std::size_t(n);
    }
  }
  call->body = webkit_uri_scheme_request_get_http_body(request);
  // With no body stream, the call dispatches with an empty buffer.
  if (!call->body) return dispatch(std::move(call));
  // What the body stream already holds is read at once (all of it for a body
  // held in memory, which can be polled too), so the command runs in this turn
  // of the main loop; the rest, if any, comes in by the asynchronous reads below.
  if (G_IS_POLLABLE_INPUT_STREAM(call->body) && g_pollable_input_stream_can_poll(G_POLLABLE_INPUT_STREAM(call->body))) {
    auto* pollable = G_POLLABLE_INPUT_STREAM(call->body);
    char chunk[16 * 1024];
    for (;;) {
      GError* error = nullptr;
      // Reads up to 16 KiB at a time. WOULD_BLOCK means nothing more is ready now, so the loop
      // falls back to async reads. 0 is the end of the stream, and any other error answers the
      // call.
      gssize size = g_pollable_input_stream_read_nonblocking(pollable, chunk, sizeof chunk, nullptr, &error);
      if (size < 0) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK)) {
          g_clear_error(&error);
          break;
        }
        std::string reason = error ? error->message : "read failed";
        g_clear_error(&error);
        return finish(call->request, call->allow_origin,
                      Answer::fail("the command arguments could not be read: " + reason));
      }
      if (size == 0) return dispatch(std::move(call));
      call->buffer.append(chunk, std::size_t(size));
      if (call->announced_length && call->buffer.size() >= *call->announced_length) return dispatch(std::move(call));
    }
  }
  // The stream is taken before release for the same reason as in on_body_read.
  auto* stream = call->body;
  g_input_stream_read_bytes_async(stream, kReadChunk, G_PRIORITY_DEFAULT, nullptr, on_body_read, call.release());
}

}  // namespace

void register_ipc_scheme(AppCore& core) {
  webkit_web_context_register_uri_scheme(core.web_context, "ipc", on_ipc_request, &core, nullptr);
  auto* security = webkit_web_context_get_security_manager(core.web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");
}

}  // namespace velta
