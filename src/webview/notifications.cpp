/*
 * Shows desktop notifications and tells whether a daemon is there to show them. Both calls run
 * ready() anew, so a daemon that comes or goes is noticed. They share one mutex, which is not
 * recursive: ready() expects it held and does not lock it.
 */
#include "webview/notifications.hpp"

#include <libnotify/notify.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

namespace od::webview {
namespace {

std::mutex g_mutex;

// Without a session bus GLib would try to start one through X11; we only ask a bus that exists.
bool session_bus_exists() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 &&
         S_ISSOCK(st.st_mode);
}

// Caller holds g_mutex.
bool ready() {
  if (!session_bus_exists()) return false;
  if (!notify_is_initted() && !notify_init("Orvalde")) return false;
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  // The daemon's answer is the test. The pointers start as null, which g_free accepts when the
  // call fails.
  bool up = notify_get_server_info(&name, &vendor, &version, &spec);
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(spec);
  return up;
}

}  // namespace

bool notifications_available() {
  std::lock_guard lock(g_mutex);
  return ready();
}

bool send_notification(const std::string& title, const std::string& body) {
  std::lock_guard lock(g_mutex);
  if (!ready()) return false;
  NotifyNotification* n = notify_notification_new(title.c_str(), body.c_str(), nullptr);
  if (!n) return false;
  GError* error = nullptr;
  bool shown = notify_notification_show(n, &error);
  if (error) g_error_free(error);
  g_object_unref(n);
  return shown;
}

}  // namespace od::webview
