/*
 * Keeps one running instance per data directory and per session bus name. initialize first takes
 * an exclusive flock on the lock file and then connects to the session bus. When the lock is held
 * by another process, or the bus name already has an owner, this launch sends its command line and
 * working directory to the owner's Activate method and exits at once through end_quietly. The
 * owning instance exports an object whose Activate runs the second-instance callback with those
 * values, and on_exit unregisters that object and gives the name back. The plugin holds the lock
 * descriptor and the bus connection until it is destroyed.
 */
#include "velta/plugins/single_instance.hpp"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app_core.hpp"

namespace velta {

namespace {

// Must match the interface name in the introspection XML that the exported object is registered
// with.
constexpr const char* kInterface = "org.velta.SingleInstance";

const char* introspection() {
  return "<node><interface name='org.velta.SingleInstance'>"
         "<method name='Activate'><arg type='as' name='args' direction='in'/>"
         "<arg type='s' name='cwd' direction='in'/></method>"
         "</interface></node>";
}

// Example: "org.example.my-app" becomes "/org/example/my_app", because D-Bus object path elements
// cannot contain '-'.
std::string object_path(const std::string& bus_name) {
  std::string path = "/";
  for (char c : bus_name) path += (c == '.') ? '/' : (c == '-' ? '_' : c);
  return path;
}

// Reads this process's argv from /proc/self/cmdline, whose arguments are separated by NUL bytes.
// The list is empty when the file cannot be read.
std::vector<std::string> own_arguments() {
  std::vector<std::string> args;
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string arg;
  while (std::getline(in, arg, '\0')) args.push_back(arg);
  return args;
}

// Points at the plugin's own members, so the handler sees their values at call time. The plugin
// must therefore outlive the registration, which on_exit removes.
struct CallContext {
  SingleInstancePlugin::Callback* callback;
  std::shared_ptr<AppCore>* core;
};

void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                    GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
  auto* ctx = static_cast<CallContext*>(data);
  if (g_strcmp0(method, "Activate") != 0) {
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD, "unknown method");
    return;
  }
  std::vector<std::string> args;
  GVariantIter* iter = nullptr;
  const gchar* cwd = "";
  // "&s" borrows cwd from parameters, so it is copied into dir before the invocation is answered.
  g_variant_get(parameters, "(as&s)", &iter, &cwd);
  const gchar* arg = nullptr;
  while (g_variant_iter_loop(iter, "&s", &arg)) args.emplace_back(arg);
  g_variant_iter_free(iter);
  std::string dir = cwd;
  // The empty reply goes out first, so the caller's synchronous call returns, and that caller
  // exits before the callback runs here.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  if (*ctx->callback && *ctx->core) {
    AppHandle app(*ctx->core);
    (*ctx->callback)(app, std::move(args), std::move(dir));
  }
}

}  // namespace

// Every character outside letters, digits, '_' and '.' becomes '_'. For example, "com.my-app!"
// gives "com.my_app_", and an empty identifier gives "app.velta".
std::string SingleInstancePlugin::bus_name(const std::string& identifier) {
  std::string name;
  for (char c : identifier) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
    name += ok ? c : '_';
  }
  if (name.empty()) name = "app.velta";
  return name;
}

SingleInstancePlugin::SingleInstancePlugin(Callback on_second_instance, std::filesystem::path lock_file)
    : callback_(std::move(on_second_instance)), lock_file_(std::move(lock_file)) {}

SingleInstancePlugin::~SingleInstancePlugin() {
  if (bus_) g_object_unref(bus_);
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

// Returns Unavailable when there is no lock path or the file cannot be opened or locked,
// HeldByAnother when another process holds the lock, and Taken otherwise. O_NOFOLLOW refuses a
// symbolic link as the lock file.
SingleInstancePlugin::Lock SingleInstancePlugin::take_lock() {
  if (lock_file_.empty()) return Lock::Unavailable;
  // The descriptor stays open for the life of the process (a restart's exec
  // closes it, and the new image takes the lock again).
  std::error_code ignored;
  std::filesystem::create_directories(lock_file_.parent_path(), ignored);
  lock_fd_ = ::open(lock_file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd_ < 0) {
    std::fprintf(stderr, "[velta] instance lock %s unavailable: %s\n", lock_file_.c_str(), std::strerror(errno));
    return Lock::Unavailable;
  }
  // A non-blocking exclusive lock; an interrupted call is retried.
  while (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Lock::HeldByAnother;
    std::fprintf(stderr, "[velta] instance lock %s unavailable: %s\n", lock_file_.c_str(), std::strerror(errno));
    return Lock::Unavailable;
  }
  return Lock::Taken;
}

// Passes this process's argv and working directory to the owner's Activate, waiting at most 5000
// ms. Any failure is ignored, because the process ends either way.
void SingleInstancePlugin::hand_over_and_end(AppHandle& app, const std::string& path) {
  GError* error = nullptr;
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("as"));
  for (const auto& a : own_arguments()) g_variant_builder_add(&args, "s", a.c_str());
  char cwd[PATH_MAX] = "";
  // If getcwd fails, the working directory is sent as an empty string.
  if (!getcwd(cwd, sizeof cwd)) cwd[0] = '\0';
  GVariant* done = g_dbus_connection_call_sync(bus_, name_.c_str(), path.c_str(), kInterface, "Activate",
                                               g_variant_new("(ass)", &args, cwd), nullptr, G_DBUS_CALL_FLAGS_NONE,
                                               5000, nullptr, &error);
  if (done) g_variant_unref(done);
  g_clear_error(&error);
  end_quietly(app);
}

// Releases the bus object and name, flushes stdio, then calls _Exit(0), which skips atexit
// handlers and static destructors.
void SingleInstancePlugin::end_quietly(AppHandle& app) {
  on_exit(app);
  std::fflush(nullptr);
  std::_Exit(0);
}

void SingleInstancePlugin::initialize(AppHandle& app) {
  core_ = app.core();
  // Every instance takes the data directory's lock, with or without a bus:
  // two instances on one data directory would fight over its files and the
  // backend recorded there.
  const Lock lock = take_lock();

  GError* error = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  std::string why;
  if (!bus_) {
    why = error ? error->message : "no session bus";
    g_clear_error(&error);
  }
  name_ = bus_name(app.context().config.identifier);
  const std::string path = object_path(name_);

  if (lock == Lock::HeldByAnother) {
    std::fprintf(stderr,
                 "[velta] Veskor is already running with the data directory of %s; this launch starts nothing. "
                 "Switch to the open Veskor window.\n",
                 lock_file_.parent_path().c_str());
    // The running instance owns the bus name when it has a bus: bring its window forward.
    if (bus_) hand_over_and_end(app, path);
    // Reached only without a bus, since hand_over_and_end never returns; the launch ends even with
    // nothing handed over.
    end_quietly(app);
  }
  if (!bus_) {
    // The lock file alone keeps launches on one data directory apart.
    std::fprintf(stderr, "[velta] single instance unavailable: %s\n", why.c_str());
    return;
  }

  // The node info and vtable are static and built once per process. ctx is freed by the
  // registration's free function when the object is unregistered.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection(), nullptr);
  static const GDBusInterfaceVTable vtable{on_method_call, nullptr, nullptr, {}};
  auto* ctx = new CallContext{&callback_, &core_};
  registration_ = g_dbus_connection_register_object(bus_, path.c_str(), node->interfaces[0], &vtable, ctx,
                                                    [](gpointer p) { delete static_cast<CallContext*>(p); }, nullptr);

  // DBUS_NAME_FLAG_DO_NOT_QUEUE = 4; replies: 1 primary owner, 3 exists.
  GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", name_.c_str(), 4u), G_VARIANT_TYPE("(u)"),
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
  // If RequestName fails, the object stays registered and this instance keeps running without
  // owning the name.
  if (!reply) {
    why = error ? error->message : "request failed";
    g_clear_error(&error);
    std::fprintf(stderr, "[velta] single instance unavailable: %s\n", why.c_str());
    return;
  }
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  // Any other reply, such as 3 for a name that already has an owner (the do-not-queue flag keeps
  // the request from waiting), hands this launch over.
  if (result == 1 || result == 4) return;  // we own the name

  // Another instance runs in this session: hand over our arguments and end.
  hand_over_and_end(app, path);
}

// Does nothing without a bus. The registration is zeroed so a second call does not unregister it
// again.
void SingleInstancePlugin::on_exit(AppHandle&) {
  if (!bus_) return;
  if (registration_) {
    g_dbus_connection_unregister_object(bus_, registration_);
    registration_ = 0;
  }
  // Give the name back at once, so that a restarted process owns it again.
  GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ReleaseName", g_variant_new("(s)", name_.c_str()),
                                                nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (reply) g_variant_unref(reply);
  // Flushing sends any queued outgoing messages before the process goes on to exit.
  g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
}

}  // namespace velta
