/*
 * Finds and starts desktop programs for a path through GIO. A file name is turned into a content
 * type, and GIO is asked which programs handle that type. The ids handed out by apps_for_file_name
 * are what launch_recommended later searches for in a freshly fetched list. The recommended and
 * chooser routes both end in launch(), while launch_default leaves the choice to GIO; failures on
 * each route get their text from launch_failure_text.
 */
#include "platform/apps.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>

namespace od::platform {
namespace {

std::string content_type_for(const std::string& file_name) {
  gboolean uncertain = FALSE;
  // No file contents are passed, so the guess rests on the name and the file is not read.
  gchar* type = g_content_type_guess(file_name.c_str(), nullptr, 0, &uncertain);
  std::string out = type ? type : "";
  g_free(type);
  return out;
}

Result<void> launch(GAppInfo* app, const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  GList* files = g_list_append(nullptr, file);
  GError* error = nullptr;
  const bool ok = g_app_info_launch(app, files, nullptr, &error);
  // Frees only the list nodes; the GFile inside needs its own unref.
  g_list_free(files);
  g_object_unref(file);
  if (ok) return od::ok();
  // Build the text before freeing the error, because it reads the error's domain, code and
  // message.
  std::string text = launch_failure_text(error, path);
  g_error_free(error);
  return fail(text);
}

}  // namespace

// Past the three matches the error is dereferenced, so pass one that GIO has set.
std::string launch_failure_text(const GError* error, const std::string& path) {
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) return kNoProgramText;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) return "Niet gevonden: " + path;
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)) return "Geen toegang tot " + path;
  // The desktop's text stays in the log, where it helps whoever looks into it.
  std::fprintf(stderr, "openen: %s: %s\n", path.c_str(), error->message);
  if (error->domain == G_SPAWN_ERROR) return "Het programma voor dit bestand kon niet worden gestart";
  return "Het bestand kon niet worden geopend";
}

AppsForType apps_for_file_name(const std::string& file_name) {
  AppsForType out;
  const std::string type = content_type_for(file_name);
  if (GAppInfo* def = g_app_info_get_default_for_type(type.c_str(), FALSE)) {
    out.default_name = g_app_info_get_display_name(def);
    g_object_unref(def);
  }
  GList* list = g_app_info_get_recommended_for_type(type.c_str());
  for (GList* l = list; l; l = l->next) {
    auto* app = G_APP_INFO(l->data);
    const char* id = g_app_info_get_id(app);
    const char* name = g_app_info_get_display_name(app);
    // An entry without an id is left out, since launch_recommended could not find it again.
    if (id && name) out.recommended.push_back({id, name});
  }
  g_list_free_full(list, g_object_unref);
  return out;
}

Result<bool> launch_recommended(const std::string& path, const std::string& id) {
  // For "/home/a/b.pdf" this passes "b.pdf"; without a slash, npos + 1 wraps to 0 and the whole
  // string is used.
  const std::string type = content_type_for(path.substr(path.find_last_of('/') + 1));
  GList* list = g_app_info_get_recommended_for_type(type.c_str());
  GAppInfo* chosen = nullptr;
  for (GList* l = list; l && !chosen; l = l->next) {
    const char* app_id = g_app_info_get_id(G_APP_INFO(l->data));
    // The extra reference keeps the chosen program alive when the list and its references are
    // freed below.
    if (app_id && id == app_id) chosen = G_APP_INFO(g_object_ref(l->data));
  }
  g_list_free_full(list, g_object_unref);
  if (!chosen) return false;
  auto r = launch(chosen, path);
  g_object_unref(chosen);
  if (!r) return fail(r.error());
  return true;
}

Result<void> launch_default(const std::string& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  g_object_unref(file);
  GError* error = nullptr;
  const bool ok = g_app_info_launch_default_for_uri(uri, nullptr, &error);
  g_free(uri);
  if (ok) return od::ok();
  std::string text = launch_failure_text(error, path);
  g_error_free(error);
  return fail(text);
}

void choose_and_launch(void* parent, const std::string& path, std::function<void(Result<void>)> done) {
  GFile* file = g_file_new_for_path(path.c_str());
  GtkWidget* dialog =
      gtk_app_chooser_dialog_new(parent ? GTK_WINDOW(parent) : nullptr, GTK_DIALOG_MODAL, file);
  g_object_unref(file);
  struct Job {
    std::string path;
    std::function<void(Result<void>)> done;
  };
  // The job outlives this call, which returns before the user has answered; the response handler
  // takes ownership and frees it.
  auto* job = new Job{path, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer user) {
                     std::unique_ptr<Job> job(static_cast<Job*>(user));
                     Result<void> outcome = od::ok();
                     if (response == GTK_RESPONSE_OK) {
                       if (GAppInfo* app = gtk_app_chooser_get_app_info(GTK_APP_CHOOSER(d))) {
                         outcome = launch(app, job->path);
                         g_object_unref(app);
                       }
                     }
                     // The dialog goes before done runs, so the callback never finds this modal
                     // window still open. OK without a selected program ends as success, like
                     // cancelling.
                     gtk_widget_destroy(GTK_WIDGET(d));
                     job->done(std::move(outcome));
                   }),
                   job);
  gtk_widget_show(dialog);
}

}  // namespace od::platform
