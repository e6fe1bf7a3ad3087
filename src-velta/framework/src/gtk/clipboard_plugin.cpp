// Plain text on the desktop clipboard. The application owns the selection and
// serves the text while it runs; a clipboard manager, when the desktop has
// one, receives a copy so the text stays after the application ends.
#include "velta/plugins/clipboard_plugin.hpp"

#include <future>
#include <string>

#include "app_core.hpp"

namespace velta {

namespace {

// The text is served with its length: a NUL inside it is text like any other
// character, not its end.
void serve_text(GtkClipboard*, GtkSelectionData* selection, guint, gpointer text) {
  const auto* held = static_cast<const std::string*>(text);
  gtk_selection_data_set_text(selection, held->data(), gint(held->size()));
}

void drop_text(GtkClipboard*, gpointer text) { delete static_cast<std::string*>(text); }

// Main thread only.
bool set_clipboard_text(std::string_view text) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  if (!clipboard) return false;

  GtkTargetList* list = gtk_target_list_new(nullptr, 0);
  gtk_target_list_add_text_targets(list, 0);
  gint count = 0;
  GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
  gtk_target_list_unref(list);

  auto* copy = new std::string(text);
  const bool owned = gtk_clipboard_set_with_data(clipboard, targets, guint(count), serve_text, drop_text, copy);
  gtk_target_table_free(targets, count);
  if (!owned) {
    delete copy;  // the clipboard took nothing
    return false;
  }
  gtk_clipboard_set_can_store(clipboard, nullptr, 0);
  gtk_clipboard_store(clipboard);
  return true;
}

}  // namespace

void ClipboardPlugin::initialize(AppHandle& app) { core_ = app.core(); }

bool ClipboardPlugin::write_text(std::string_view text) {
  auto core = core_.lock();
  if (!core) return false;
  if (std::this_thread::get_id() == core->main_thread) return set_clipboard_text(text);
  bool written = false;
  std::string copy(text);
  if (!core->run_on_main_sync([&] { written = set_clipboard_text(copy); })) return false;
  return written;
}

}  // namespace velta
