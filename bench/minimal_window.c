/* The baseline for the start-up and memory benchmarks: a bare WebKitGTK
 * window that loads the same built web interface from a plain custom scheme
 * (files read from a folder, no compression, no command channel). It prints
 * one JSON line: milliseconds from process start to the page's scripts having
 * run (DOMContentLoaded), and its resident memory at that moment. */
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

static double process_start_epoch_ms(void) {
  /* Start time of this process in clock ticks since boot, plus boot time. */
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
  unsigned long long btime = 0;
  f = fopen("/proc/stat", "r");
  while (f && fgets(buf, sizeof buf, f))
    if (sscanf(buf, "btime %llu", &btime) == 1) break;
  if (f) fclose(f);
  return (btime + (double)start / sysconf(_SC_CLK_TCK)) * 1000.0;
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

static void on_timing(GObject *view, GAsyncResult *result, gpointer data) {
  (void)data;
  JSCValue *value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, NULL);
  double dcl = value ? jsc_value_to_double(value) : 0;
  printf("{\"startup_ms\":%.1f,\"rss_kib\":%ld}\n", dcl - process_start_epoch_ms(), rss_kib());
  fflush(stdout);
  gtk_main_quit();
}

static void on_load(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char *script =
      "(() => { const n = performance.getEntriesByType('navigation')[0];"
      " return performance.timeOrigin + n.domContentLoadedEventStart; })()";
  webkit_web_view_evaluate_javascript(view, script, -1, NULL, NULL, NULL, on_timing, NULL);
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: minimal_window <dist folder>\n");
    return 2;
  }
  root = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext *context = webkit_web_context_new();
  webkit_web_context_register_uri_scheme(context, "bench", serve, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bench");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, NULL));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load), NULL);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://localhost/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
