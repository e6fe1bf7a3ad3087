// The desktop commands of the command table: each handler decodes its
// parameters in declared order (window, states, page arguments), answers the
// first decoding error, and otherwise answers what its body answers. The
// bodies apply the strict origin rule first.
#include "desktop_commands/confirmation.hpp"
#include "desktop_commands/desktop_services.hpp"
#include "desktop_commands/document_pickers.hpp"
#include "desktop_commands/document_read.hpp"
#include "desktop_commands/export_commands.hpp"
#include "desktop_commands/recent_files_cleanup.hpp"
#include "desktop_commands/small_services.hpp"
#include "lib/command_args.hpp"
#include "lib/command_table.hpp"

namespace veskor {

namespace {

using velta::AppHandle;
using velta::Invoke;

// An empty page URL on the call becomes nullopt, so the origin rule sees "no page URL" rather than
// an empty string.
std::optional<std::string> page_url(const Invoke& call) {
  if (call.page_url.empty()) return std::nullopt;
  return call.page_url;
}

// The prologue helpers of the shell commands (lib/command_args.hpp), in the
// shape these handlers use: each answers its decoding failure itself.
bool window_param(Invoke& call) { return !failed(call, calling_window(call)); }

// Fetches the managed state registered under `name`. On a decoding failure, failed() has already
// answered the call, so a null result only tells the handler to return.
template <class T>
std::shared_ptr<T> state_param(AppHandle& app, Invoke& call, std::string_view name) {
  auto state = managed_state<T>(app, call, name);
  // The shared pointer is moved out of the decoded result, so the handler itself keeps the state
  // alive for the body's call.
  return failed(call, state) ? nullptr : std::move(*state);
}

// True when the argument decoded; otherwise the call has already been answered with the decoding
// error.
template <class T>
bool decoded(Invoke& call, const Decoded<T>& argument) {
  return !failed(call, argument);
}

// window; origin; extensions
template <velta::Answer (*Body)(const std::optional<std::string>&, const ManagedOrigin&,
                                const std::vector<std::string>&, DesktopServices&)>
void handle_picker(AppHandle& app, Invoke& call) {
  // Each step returns at its first failure. The call is then answered exactly once, and no body
  // runs on partly decoded input.
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto extensions = string_list_arg(call, "extensions");
  if (!decoded(call, extensions)) return;
  // Services are gathered only after every parameter has decoded, and afresh for each call.
  auto services = desktop_services(app);
  // Body is one of the three pickers, chosen by the template argument in kDesktopRows; all three
  // share this parameter list.
  call.responder.respond(Body(page_url(call), *origin, *extensions.value, services));
}

// window; origin; path
void handle_read_document_file(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto path = string_arg(call, "path");
  if (!decoded(call, path)) return;
  auto services = desktop_services(app);
  // Only the file-system scope is passed on. Reading checks the path against what the pickers
  // granted there.
  call.responder.respond(read_document_file(page_url(call), *origin, *path.value, services.scope));
}

// app; window; origin; saveState; filename
void handle_pick_export_path(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  // The save state is shared with write_export_file, which accepts only a path recorded here by a
  // save dialog; each such path is spent by one write.
  auto save_state = state_param<ExportSaveState>(app, call, "saveState");
  if (!save_state) return;
  auto filename = string_arg(call, "filename");
  if (!decoded(call, filename)) return;
  auto services = desktop_services(app);
  call.responder.respond(pick_export_path(page_url(call), *origin, *save_state, *filename.value, services));
}

// window; origin; saveState; path; contentsBase64 (read in place); ownerOnly
void handle_write_export_file(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto save_state = state_param<ExportSaveState>(app, call, "saveState");
  if (!save_state) return;
  auto path = string_arg(call, "path");
  if (!decoded(call, path)) return;
  auto contents = string_view_arg(call, "contentsBase64");
  if (!decoded(call, contents)) return;
  // ownerOnly may be left out; it then counts as false when the body is called.
  auto owner_only = optional_bool_arg(call, "ownerOnly");
  if (!decoded(call, owner_only)) return;
  // No services are gathered here. The write goes through the save state's chosen folder and the
  // file system directly.
  call.responder.respond(write_export_file(page_url(call), *origin, *save_state, *path.value, *contents.value,
                                           owner_only.value->value_or(false)));
}

// window; origin; message
void handle_show_confirmation(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto message = string_arg(call, "message");
  if (!decoded(call, message)) return;
  auto services = desktop_services(app);
  call.responder.respond(show_confirmation(page_url(call), *origin, *message.value, services));
}

// window; origin; text
void handle_write_clipboard_text(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto text = string_arg(call, "text");
  if (!decoded(call, text)) return;
  auto services = desktop_services(app);
  call.responder.respond(write_clipboard_text(page_url(call), *origin, *text.value, services));
}

// window; origin; url
void handle_open_external_url(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto url = string_arg(call, "url");
  if (!decoded(call, url)) return;
  auto services = desktop_services(app);
  // The URL is judged against this build's approved hosts and support address from
  // approved_links().
  call.responder.respond(open_external_url(page_url(call), *origin, *url.value, approved_links(), services));
}

// window; origin
template <bool Logs>
void handle_open_directory(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto services = desktop_services(app);
  // The template flag picks the folder: open_logs_directory passes the "logs" subfolder, while
  // open_data_directory passes none and opens the data directory itself.
  const std::optional<std::string> subfolder = Logs ? std::optional<std::string>("logs") : std::nullopt;
  call.responder.respond(open_app_directory(page_url(call), *origin, subfolder, services));
}

// app; window; origin
void handle_restart_application(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto services = desktop_services(app);
  call.responder.respond(restart_application(page_url(call), *origin, services));
}

// window; origin
void handle_forget_recent_documents(AppHandle& app, Invoke& call) {
  if (!window_param(call)) return;
  auto origin = state_param<ManagedOrigin>(app, call, "origin");
  if (!origin) return;
  auto services = desktop_services(app);
  call.responder.respond(forget_recent_documents(page_url(call), *origin, services));
}

// Pickers, reads, writes and the confirmation run as tasks, where their waiting steps go through
// run_blocking in place. Clipboard, opener, directory, restart and recent-file commands run on the
// main thread.
constexpr CommandRow kDesktopRows[] = {
    {"pick_document_file", RunsOn::Task, handle_picker<pick_document_file>},
    {"pick_document_files", RunsOn::Task, handle_picker<pick_document_files>},
    {"pick_document_folder", RunsOn::Task, handle_picker<pick_document_folder>},
    {"read_document_file", RunsOn::Task, handle_read_document_file},
    {"pick_export_path", RunsOn::Task, handle_pick_export_path},
    {"write_export_file", RunsOn::Task, handle_write_export_file},
    {"show_confirmation", RunsOn::Task, handle_show_confirmation},
    {"write_clipboard_text", RunsOn::MainThread, handle_write_clipboard_text},
    {"open_external_url", RunsOn::MainThread, handle_open_external_url},
    {"open_logs_directory", RunsOn::MainThread, handle_open_directory<true>},
    {"open_data_directory", RunsOn::MainThread, handle_open_directory<false>},
    {"restart_application", RunsOn::MainThread, handle_restart_application},
    {"forget_recent_documents", RunsOn::MainThread, handle_forget_recent_documents},
};

}  // namespace

// The array has static storage, so the span over its 13 rows stays valid for the whole program.
std::span<const CommandRow> desktop_command_rows() { return kDesktopRows; }

}  // namespace veskor
