// Native dialogs on the main thread, answered to a waiting worker through a
// promise. The dialogs are shown without a nested main loop: the main loop
// keeps serving windows and web views, and the answer arrives by signal.
#include "velta/plugins/dialog_plugin.hpp"

#include <cctype>
#include <future>

#include "app_core.hpp"
#include "velta/recent_files.hpp"

namespace velta {

namespace {

// Runs `start` on the main thread and waits for the value it hands to its
// promise. A promise dropped unanswered (the loop ended, the dialog went away)
// reaches the waiter as DialogError.
template <class R>
R run_and_wait(const std::weak_ptr<AppCore>& weak, std::function<void(std::shared_ptr<std::promise<R>>)> start) {
  auto core = weak.lock();
  if (!core) throw DialogError("the application is not running");
  // The main loop is what shows the dialog and delivers its answer, so blocking it here would wait
  // forever.
  if (std::this_thread::get_id() == core->main_thread)
    throw DialogError("a dialog cannot be waited for on the main thread");
  // Checked only before posting. An exit that starts later reaches the waiter as a dropped
  // promise, which is turned into DialogError below.
  if (core->exit_started.load()) throw DialogError("the application is exiting");
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  // The promise travels inside the posted task. If that task is destroyed unrun, the promise
  // breaks and future.get throws future_error.
  core->post_main([start = std::move(start), promise = std::move(promise)]() mutable { start(std::move(promise)); });
  // The waiter holds no strong reference while it blocks, so a pending dialog does not keep the
  // core alive.
  core.reset();
  try {
    return future.get();
  } catch (const std::future_error&) {
    throw DialogError("the dialog ended without an answer");
  }
}

GtkWindow* parent_of(AppCore& core, const std::optional<std::string>& label) {
  // A missing label, an unknown window or a window without its widget all give no parent, and the
  // dialog opens unparented.
  if (!label) return nullptr;
  auto* slot = core.find_window(*label);
  return slot && slot->window ? GTK_WINDOW(slot->window) : nullptr;
}

// "pdf" becomes "*.[pP][dD][fF]", so that REPORT.PDF is offered too.
std::string caseless_pattern(const std::string& extension) {
  // Letters are bracketed in both cases and glob characters are bracketed to match literally;
  // other bytes are copied as they are. For example, "tar.gz" becomes "*.[tT][aA][rR].[gG][zZ]"
  // and "a?" becomes "*.[aA][?]".
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    if (std::isalpha(c)) {
      pattern += '[';
      pattern += char(std::tolower(c));
      pattern += char(std::toupper(c));
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      pattern += '[';
      pattern += char(c);
      pattern += ']';
    } else {
      pattern += char(c);
    }
  }
  return pattern;
}

// A file with a local path gives that path; otherwise its URI is used, or an empty URL when there
// is none.
DialogPath from_gfile(GFile* file) {
  if (char* path = g_file_get_path(file)) {
    DialogPath out = DialogPath::path(path);
    g_free(path);
    return out;
  }
  char* uri = g_file_get_uri(file);
  DialogPath out = DialogPath::url(uri ? uri : "");
  g_free(uri);
  return out;
}

using Chosen = std::optional<std::vector<DialogPath>>;

struct ChooserRequest {
  GtkFileChooserAction action;
  bool multiple = false;
  FileDialogOptions options;
};

// Shows one file chooser; the promise gets the chosen entries, or nothing on
// cancel.
void show_chooser(AppCore& core, const ChooserRequest& request, std::shared_ptr<std::promise<Chosen>> promise) {
  // The native chooser's reference is held until the response handler drops it, so the chooser
  // lives until it answers.
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      request.options.title.c_str(), parent_of(core, request.options.parent_window), request.action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(native);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, request.multiple ? TRUE : FALSE);
  if (request.action == GTK_FILE_CHOOSER_ACTION_SAVE) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const auto& f : request.options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, caseless_pattern(ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  if (request.options.start_folder)
    gtk_file_chooser_set_current_folder(chooser, request.options.start_folder->c_str());
  // A suggested name applies only when saving; open and folder choosers ignore it.
  if (request.options.file_name && request.action == GTK_FILE_CHOOSER_ACTION_SAVE)
    gtk_file_chooser_set_current_name(chooser, request.options.file_name->c_str());

  // The box lives as long as the signal connection: when the chooser goes
  // away without a response, the promise breaks and the waiter learns of it.
  auto* box = new std::shared_ptr<std::promise<Chosen>>(std::move(promise));
  // The destroy notify deletes the box when the connection ends, which releases the promise if it
  // was never answered.
  g_signal_connect_data(
      native, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
        auto& answer = *static_cast<std::shared_ptr<std::promise<Chosen>>*>(data);
        // The box is emptied after the first answer, so a repeated response neither answers twice
        // nor unreferences the chooser twice.
        if (!answer) return;
        Chosen chosen;
        // Any response other than accept, such as cancel or closing, leaves `chosen` empty, which
        // means cancelled.
        if (response == GTK_RESPONSE_ACCEPT) {
          std::vector<DialogPath> entries;
          std::vector<std::string> uris;
          GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
          for (GSList* it = files; it; it = it->next) {
            entries.push_back(from_gfile(G_FILE(it->data)));
            if (char* uri = g_file_get_uri(G_FILE(it->data))) {
              uris.emplace_back(uri);
              g_free(uri);
            }
          }
          g_slist_free_full(files, g_object_unref);
          // The chooser entered these into the desktop's recent files.
          forget_dialog_choices(uris);
          chosen = std::move(entries);
        }
        answer->set_value(std::move(chosen));
        answer.reset();
        // Dropping the last reference ends the chooser and its connection, and the box, now empty,
        // is deleted.
        g_object_unref(dialog);
      }),
      box, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<std::promise<Chosen>>*>(data); },
      GConnectFlags(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

Chosen run_chooser(const std::weak_ptr<AppCore>& weak, ChooserRequest request) {
  // The request is copied into the task, and the core is looked up again on the main thread
  // because it may have ended after posting.
  return run_and_wait<Chosen>(weak, [weak, request = std::move(request)](std::shared_ptr<std::promise<Chosen>> p) {
    auto core = weak.lock();
    if (!core) return;  // the broken promise tells the waiter
    show_chooser(*core, request, std::move(p));
  });
}

std::optional<DialogPath> single(Chosen chosen) {
  // Cancel gives no location, but an accepted answer with no entries is an error.
  if (!chosen) return std::nullopt;
  if (chosen->empty()) throw DialogError("the dialog answered no location");
  return std::move(chosen->front());
}

GtkMessageType message_type(MessageKind kind) {
  // Kinds other than Warning and Error show as information.
  switch (kind) {
    case MessageKind::Warning: return GTK_MESSAGE_WARNING;
    case MessageKind::Error: return GTK_MESSAGE_ERROR;
    default: return GTK_MESSAGE_INFO;
  }
}

GtkButtonsType buttons_type(MessageButtons buttons) {
  // Button sets other than OkCancel and YesNo show a single OK.
  switch (buttons) {
    case MessageButtons::OkCancel: return GTK_BUTTONS_OK_CANCEL;
    case MessageButtons::YesNo: return GTK_BUTTONS_YES_NO;
    default: return GTK_BUTTONS_OK;
  }
}

}  // namespace

void DialogPlugin::initialize(AppHandle& app) { core_ = app.core(); }

std::optional<DialogPath> DialogPlugin::pick_file(const FileDialogOptions& options) {
  return single(run_chooser(core_, {GTK_FILE_CHOOSER_ACTION_OPEN, false, options}));
}

std::optional<std::vector<DialogPath>> DialogPlugin::pick_files(const FileDialogOptions& options) {
  return run_chooser(core_, {GTK_FILE_CHOOSER_ACTION_OPEN, true, options});
}

std::optional<DialogPath> DialogPlugin::pick_folder(const FileDialogOptions& options) {
  return single(run_chooser(core_, {GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, false, options}));
}

std::optional<DialogPath> DialogPlugin::save_file(const FileDialogOptions& options) {
  return single(run_chooser(core_, {GTK_FILE_CHOOSER_ACTION_SAVE, false, options}));
}

bool DialogPlugin::show_message(const MessageDialogOptions& options) {
  auto weak = core_;
  // The result is true only for Yes or OK. No, Cancel and closing the dialog give false.
  return run_and_wait<bool>(core_, [weak, options](std::shared_ptr<std::promise<bool>> promise) {
    auto core = weak.lock();
    if (!core) return;
    GtkWindow* parent = parent_of(*core, options.parent_window);
    // With a parent, the dialog is destroyed along with it, and an answer that never came breaks
    // the promise when the connection goes.
    GtkWidget* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               message_type(options.kind), buttons_type(options.buttons), "%s",
                                               options.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), options.title.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    auto* box = new std::shared_ptr<std::promise<bool>>(std::move(promise));
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
          auto& answer = *static_cast<std::shared_ptr<std::promise<bool>>*>(data);
          if (!answer) return;
          answer->set_value(response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK);
          answer.reset();
          gtk_widget_destroy(GTK_WIDGET(self));
        }),
        box, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<std::promise<bool>>*>(data); },
        GConnectFlags(0));
    // Presenting returns at once; the answer arrives later through "response".
    gtk_window_present(GTK_WINDOW(dialog));
  });
}

}  // namespace velta
