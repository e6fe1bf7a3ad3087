/* The baseline for the start-up, memory and command-channel benchmarks: a
 * bare WebKitGTK window that loads the same built web interface from a plain
 * custom scheme (files read from a folder, no compression) and answers POSTs
 * to a second custom scheme by echoing their body, the least a command
 * channel can do.
 *
 * `minimal_window <dist folder>` prints one JSON line and ends: milliseconds
 * from process start to the page's scripts having run (DOMContentLoaded) and
 * its resident memory at that moment.
 *
 * Started by WebKitWebDriver as `minimal_window --automation` (the dist folder
 * then comes from MINIMAL_WINDOW_DIST), it serves the same page under an
 * automation session and prints nothing: the driver times the echoes from the
 * page the same way it times the host's commands (bench/host_bench.mjs). */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char *root;

static void serve(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  const char *path = webkit_uri_scheme_request_get_path(request);
  if (!path || strcmp(path, "/") == 0) path = "/index.html";
  if (strstr(path, "..")) path = "/index.html";
  char *file = g_build_filename(root, path, NULL);
  gchar *contents = NULL;
  gsize length = 0;
  if (!g_file_get_contents(file, &contents, &length, NULL)) {
    g_free(file);
    file = g_build_filename(root, "index.html", NULL);
    g_file_get_contents(file, &contents, &length, NULL);
  }
  const char *type = g_str_has_suffix(file, ".js") ? "text/javascript"
                     : g_str_has_suffix(file, ".css") ? "text/css"
                     : g_str_has_suffix(file, ".svg") ? "image/svg+xml"
                     : g_str_has_suffix(file, ".html") ? "text/html"
                     : "application/octet-stream";
  GInputStream *stream = g_memory_input_stream_new_from_data(contents, (gssize)length, g_free);
  WebKitURISchemeResponse *response = webkit_uri_scheme_response_new(stream, (gint64)length);
  webkit_uri_scheme_response_set_content_type(response, type);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_free(file);
}

/* The echo: the request body goes back as the answer, as JSON. */
static void echo_answer(WebKitURISchemeRequest *request, GBytes *body) {
  GInputStream *stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse *response = webkit_uri_scheme_response_new(stream, (gint64)g_bytes_get_size(body));
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders *headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "bench://localhost");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

static void on_echo_body(GObject *source, GAsyncResult *result, gpointer data) {
  WebKitURISchemeRequest *request = data;
  GBytes *body = g_input_stream_read_bytes_finish(G_INPUT_STREAM(source), result, NULL);
  if (!body) body = g_bytes_new(NULL, 0);
  echo_answer(request, body);
  g_bytes_unref(body);
  g_object_unref(request);
}

static void echo(WebKitURISchemeRequest *request, gpointer data) {
  (void)data;
  GInputStream *body = webkit_uri_scheme_request_get_http_body(request);
  if (!body) {
    GBytes *empty = g_bytes_new(NULL, 0);
    echo_answer(request, empty);
    g_bytes_unref(empty);
    return;
  }
  g_input_stream_read_bytes_async(body, 256 * 1024, G_PRIORITY_DEFAULT, NULL, on_echo_body, g_object_ref(request));
  g_object_unref(body);
}

static double process_start_epoch_ms(void) {
  /* Start time of this process in clock ticks since boot, set against the
   * clocks now (the boot time in /proc/stat has whole seconds only). */
  char buf[1024];
  FILE *f = fopen("/proc/self/stat", "r");
  if (!f || !fgets(buf, sizeof buf, f)) return 0;
  fclose(f);
  char *p = strrchr(buf, ')');
  unsigned long long start = 0;
  int field = 2;
  for (char *tok = strtok(p + 2, " "); tok; tok = strtok(NULL, " ")) {
    if (++field == 22) { start = strtoull(tok, NULL, 10); break; }
  }
  struct timespec boot, wall;
  clock_gettime(CLOCK_BOOTTIME, &boot);
  clock_gettime(CLOCK_REALTIME, &wall);
  const double since_start_ms = (boot.tv_sec + boot.tv_nsec / 1e9 - (double)start / sysconf(_SC_CLK_TCK)) * 1000.0;
  return wall.tv_sec * 1000.0 + wall.tv_nsec / 1e6 - since_start_ms;
}

static long rss_kib(void) {
  char buf[256];
  long kib = -1;
  FILE *f = fopen("/proc/self/status", "r");
  while (f && fgets(buf, sizeof buf, f))
    if (sscanf(buf, "VmRSS: %ld kB", &kib) == 1) break;
  if (f) fclose(f);
  return kib;
}

static double startup_ms;
static double dcl_epoch_ms;
static long startup_rss_kib;

static void report(void) {
  printf("{\"startup_ms\":%.1f,\"dcl_epoch_ms\":%.1f,\"rss_kib\":%ld}\n", startup_ms, dcl_epoch_ms, startup_rss_kib);
  fflush(stdout);
  gtk_main_quit();
}

static void on_timing(GObject *view, GAsyncResult *result, gpointer data) {
  (void)data;
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  double dcl = value ? jsc_value_to_double(value) : 0;
  dcl_epoch_ms = dcl;
  startup_ms = dcl - process_start_epoch_ms();
  startup_rss_kib = rss_kib();
  report();
}

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char *script =
      "(() => { const n = performance.getEntriesByType('navigation')[0];"
      " return performance.timeOrigin + n.domContentLoadedEventStart; })()";
  webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, on_timing, NULL);
}

static GtkWidget *the_view;

static WebKitWebView *on_create_web_view(WebKitAutomationSession *session, gpointer data) {
  (void)session;
  (void)data;
  return WEBKIT_WEB_VIEW(the_view);
}

static void on_automation_started(WebKitWebContext *context, WebKitAutomationSession *session, gpointer data) {
  (void)context;
  (void)data;
  WebKitApplicationInfo *info = webkit_application_info_new();
  webkit_application_info_set_name(info, "minimal_window");
  webkit_application_info_set_version(info, 1, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), NULL);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: minimal_window <dist folder> | minimal_window --automation\n");
    return 2;
  }
  const gboolean automation = strcmp(argv[1], "--automation") == 0;
  root = automation ? getenv("MINIMAL_WINDOW_DIST") : argv[1];
  if (!root) {
    fprintf(stderr, "minimal_window --automation needs MINIMAL_WINDOW_DIST\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_new();
  if (automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), NULL);
  }
  webkit_web_context_register_uri_scheme(context, "bench", serve, NULL, NULL);
  webkit_web_context_register_uri_scheme(context, "echo", echo, NULL, NULL);
  WebKitSecurityManager *security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_secure(security, "echo");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "echo");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget *view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, NULL));
  the_view = view;
  gtk_container_add(GTK_CONTAINER(window), view);
  if (automation) g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  else g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
