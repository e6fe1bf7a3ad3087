// Keeping the file choosers' choices out of the desktop's recent files.
//
// GtkFileChooser enters each chosen file into the default GtkRecentManager
// (asynchronously, once it knows the file's type); the manager writes its
// list to disk from its "changed" class handler a moment later, and once more
// when the main loop ends. The setting "gtk-recent-files-enabled" is no way
// out: with it off the manager's next write empties the user's whole list,
// other applications' entries included. Instead the class handler is wrapped:
// before the manager writes, the files this process's dialogs answered are
// taken out of its list again, as long as no other application registered
// them. Nothing else of the list changes.
#include "velta/recent_files.hpp"

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <set>

namespace velta {

namespace {

// Main thread only, like the manager itself.
void (*toolkit_changed)(GtkRecentManager*) = nullptr;
std::set<std::string>& pending_choices() {
  static auto* pending = new std::set<std::string>;
  return *pending;
}

// True when `application` is the one application that registered the entry.
bool registered_only_by(GtkRecentInfo* info, const char* application) {
  gsize count = 0;
  gchar** applications = gtk_recent_info_get_applications(info, &count);
  bool only = count > 0;
  for (gsize i = 0; i < count; ++i)
    if (g_strcmp0(applications[i], application) != 0) only = false;
  g_strfreev(applications);
  return only;
}

// Takes the pending choices that have reached the manager's list out of it.
void drop_pending(GtkRecentManager* manager) {
  auto& pending = pending_choices();
  const std::string application = recent_files_application_name();
  for (auto it = pending.begin(); it != pending.end();) {
    GtkRecentInfo* info = gtk_recent_manager_lookup_item(manager, it->c_str(), nullptr);
    if (!info) {
      ++it;  // not entered (yet: the type query may still be under way)
      continue;
    }
    if (registered_only_by(info, application.c_str())) gtk_recent_manager_remove_item(manager, it->c_str(), nullptr);
    gtk_recent_info_unref(info);
    ++it;  // stays pending: a later answer of the same file enters it again
  }
}

void changed_without_dialog_choices(GtkRecentManager* manager) {
  drop_pending(manager);
  if (toolkit_changed) toolkit_changed(manager);
}

// Replaces the list's file whole: a temporary file beside it, made with the
// old file's permissions (the list names the user's documents; the toolkit
// keeps it at 0600, which a file that cannot be examined gets), renamed over
// it. The error, if any.
std::optional<std::string> replace_keeping_mode(GBookmarkFile* list, const std::filesystem::path& file) {
  GError* error = nullptr;
  gsize length = 0;
  gchar* data = g_bookmark_file_to_data(list, &length, &error);
  std::optional<std::string> failure;
  if (data) {
    int mode = 0600;
    GStatBuf info;
    if (g_stat(file.c_str(), &info) == 0) mode = static_cast<int>(info.st_mode & 0777);
    if (!g_file_set_contents_full(file.c_str(), data, static_cast<gssize>(length), G_FILE_SET_CONTENTS_CONSISTENT,
                                  mode, &error))
      failure = error->message;
  } else {
    failure = error->message;
  }
  g_clear_error(&error);
  g_free(data);
  return failure;
}

}  // namespace

std::filesystem::path recent_files_path() {
  return std::filesystem::path(g_get_user_data_dir()) / "recently-used.xbel";
}

std::string recent_files_application_name() {
  const char* name = g_get_application_name();
  return name ? name : "";
}

std::optional<std::string> forget_recent_files_of(const std::filesystem::path& file, std::string_view application) {
  GBookmarkFile* list = g_bookmark_file_new();
  GError* error = nullptr;
  std::optional<std::string> failure;
  if (!g_bookmark_file_load_from_file(list, file.c_str(), &error)) {
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) failure = error->message;
    g_clear_error(&error);
    g_bookmark_file_free(list);
    return failure;
  }
  const std::string name(application);
  bool changed = false;
  gsize count = 0;
  gchar** uris = g_bookmark_file_get_uris(list, &count);
  for (gsize i = 0; i < count; ++i) {
    if (!g_bookmark_file_has_application(list, uris[i], name.c_str(), nullptr)) continue;
    g_bookmark_file_remove_application(list, uris[i], name.c_str(), nullptr);
    gsize left = 0;
    g_strfreev(g_bookmark_file_get_applications(list, uris[i], &left, nullptr));
    if (left == 0) g_bookmark_file_remove_item(list, uris[i], nullptr);
    changed = true;
  }
  g_strfreev(uris);
  // Written only when something was removed, by replacing the file whole.
  if (changed) failure = replace_keeping_mode(list, file);
  g_bookmark_file_free(list);
  return failure;
}

std::optional<std::string> forget_recent_files_of_this_application() {
  GtkRecentManager* manager = gtk_recent_manager_get_default();
  // The toolkit writes its copy of the list when it has changed, and always
  // once more as the main loop ends: its copy must lose the entries too.
  // First whatever it holds unwritten goes to disk, then the file is edited,
  // then the copy, now clean, is read back from the file.
  drop_pending(manager);
  if (toolkit_changed) toolkit_changed(manager);
  auto failure = forget_recent_files_of(recent_files_path(), recent_files_application_name());
  if (toolkit_changed) toolkit_changed(manager);
  return failure;
}

void keep_dialog_choices_out_of_recent_files() {
  auto* klass = static_cast<GtkRecentManagerClass*>(g_type_class_ref(GTK_TYPE_RECENT_MANAGER));
  if (klass->changed == changed_without_dialog_choices) return;
  toolkit_changed = klass->changed;
  klass->changed = changed_without_dialog_choices;
}

void forget_dialog_choices(const std::vector<std::string>& uris) {
  pending_choices().insert(uris.begin(), uris.end());
}

void drop_pending_dialog_choices() {
  if (pending_choices().empty()) return;
  drop_pending(gtk_recent_manager_get_default());
}

}  // namespace velta
