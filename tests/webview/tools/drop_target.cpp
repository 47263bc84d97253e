// A small window at the screen's top left that takes a text/uri-list drop, like a file manager does; the
// drag-out smoke test drags files onto it. It writes "<out>.over" when a drag first passes over it, and
// on the drop "<out>": the list as received, then per URI the file name it decodes to. Then it exits.
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string g_out;

void write_file(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  std::ofstream(part, std::ios::binary) << text;
  g_rename(part.c_str(), path.c_str());  // the test never reads half a file
}

gboolean on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
  static bool seen = false;
  if (!seen) write_file(g_out + ".over", "over\n");
  seen = true;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer) {
  const guchar* bytes = gtk_selection_data_get_data(data);
  const gint length = gtk_selection_data_get_length(data);
  std::string list = bytes && length > 0 ? std::string(reinterpret_cast<const char*>(bytes), length) : "";
  std::string text = list;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    gchar* name = g_filename_from_uri(line.c_str(), nullptr, nullptr);
    text += std::string("name: ") + (name ? name : "(none)") + "\n";
    g_free(name);
  }
  write_file(g_out, text);
  g_idle_add(
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  if (argc != 2) return 2;
  g_out = argv[1];
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "sleepdoel");
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 300);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkTargetEntry target{const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_dest_set(box, static_cast<GtkDestDefaults>(GTK_DEST_DEFAULT_DROP), &target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-motion", G_CALLBACK(on_motion), nullptr);
  g_signal_connect(box, "drag-data-received", G_CALLBACK(on_received), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
