// Files dragged onto a window's web view reach its page as four events:
// "velta://drag-enter" {paths, position}, "velta://drag-over" {position},
// "velta://drag-drop" {paths, position} and "velta://drag-leave" (null).
// Positions are in device pixels from the view's top-left corner. Drags that
// carry no file list (text, links inside the page) stay with the web view.
#include <memory>

#include "app_core.hpp"
#include "velta/dropped_files.hpp"
#include "velta/plugins/fs_scope.hpp"

namespace velta {

namespace {

constexpr const char* kUriList = "text/uri-list";

struct DropContext {
  AppCore* core;
  WindowSlot* slot;
};

bool carries_file_list(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string(kUriList);
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  return false;
}

nlohmann::json position_of(GtkWidget* widget, double x, double y) {
  const int scale = gtk_widget_get_scale_factor(widget);
  return {{"x", x * scale}, {"y", y * scale}};
}

void reset(WindowSlot::FileDrag& drag) {
  if (drag.pending_leave) g_source_remove(drag.pending_leave);
  drag = WindowSlot::FileDrag{};
}

// The page may read the first dropped file through the file-system scope,
// as it may a file the user picked in a dialog.
void admit_first_path(AppCore& core, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  for (const auto& plugin : core.plugins)
    if (auto fs = std::dynamic_pointer_cast<FsPlugin>(plugin)) {
      if (auto error = fs->scope().grant_file(paths.front())) g_warning("dropped file not admitted: %s", error->c_str());
      return;
    }
}

void request_file_list(GtkWidget* widget, GdkDragContext* context, guint time) {
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& ctx = *static_cast<DropContext*>(data);
  auto& drag = ctx.slot->file_drag;
  if (!drag.active && !carries_file_list(context)) return FALSE;  // the web view's own drag
  if (drag.pending_leave) {  // came back before the deferred leave went out
    g_source_remove(drag.pending_leave);
    drag.pending_leave = 0;
  }
  drag.active = true;
  drag.x = x;
  drag.y = y;
  if (!drag.list_requested) {
    drag.list_requested = true;
    request_file_list(widget, context, time);  // "enter" goes out when the list arrives
  } else if (drag.entered) {
    deliver_window_event(*ctx.slot, "velta://drag-over", {{"position", position_of(widget, x, y)}});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

gboolean send_deferred_leave(gpointer data) {
  auto& ctx = *static_cast<DropContext*>(data);
  auto& drag = ctx.slot->file_drag;
  drag.pending_leave = 0;
  const bool entered = drag.entered;
  reset(drag);
  if (entered) deliver_window_event(*ctx.slot, "velta://drag-leave", nullptr);
  return G_SOURCE_REMOVE;
}

// The toolkit also sends "leave" right before "drop"; the leave is held back
// until the main loop is idle again, so a drop cancels it.
void on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto& ctx = *static_cast<DropContext*>(data);
  auto& drag = ctx.slot->file_drag;
  if (!drag.active) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  if (!drag.dropping && !drag.pending_leave) drag.pending_leave = g_idle_add(send_deferred_leave, &ctx);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto& ctx = *static_cast<DropContext*>(data);
  auto& drag = ctx.slot->file_drag;
  if (!drag.active) return FALSE;
  if (drag.pending_leave) {
    g_source_remove(drag.pending_leave);
    drag.pending_leave = 0;
  }
  drag.dropping = true;
  drag.x = x;
  drag.y = y;
  request_file_list(widget, context, time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  auto& ctx = *static_cast<DropContext*>(data);
  auto& drag = ctx.slot->file_drag;
  if (!drag.active) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  const guchar* bytes = gtk_selection_data_get_data(selection);
  const gint length = gtk_selection_data_get_length(selection);
  if (bytes && length > 0) paths = dropped_file_paths({reinterpret_cast<const char*>(bytes), std::size_t(length)});
  const auto position = position_of(widget, drag.x, drag.y);
  if (drag.dropping) {
    reset(drag);
    admit_first_path(*ctx.core, paths);
    gtk_drag_finish(context, !paths.empty(), FALSE, time);
    deliver_window_event(*ctx.slot, "velta://drag-drop", {{"paths", paths}, {"position", position}});
    return;
  }
  if (!drag.entered) {
    drag.entered = true;
    deliver_window_event(*ctx.slot, "velta://drag-enter", {{"paths", paths}, {"position", position}});
  }
}

void forget_context(gpointer data) {
  auto* ctx = static_cast<DropContext*>(data);
  reset(ctx->slot->file_drag);
  delete ctx;
}

}  // namespace

void connect_file_drops(AppCore& core, WindowSlot& slot) {
  auto* widget = GTK_WIDGET(slot.view);
  auto* ctx = new DropContext{&core, &slot};
  // Freed with the view; the handlers run before the view's own, so a file
  // drag never reaches the page as a browser drop.
  g_object_set_data_full(G_OBJECT(widget), "velta-file-drops", ctx, forget_context);
  g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), ctx);
  g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), ctx);
  g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop), ctx);
  g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data), ctx);
}

}  // namespace velta
