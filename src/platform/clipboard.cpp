/*
 * Keeps one process-wide clipboard for file lists behind an interface with two implementations.
 * The local one stores a copy under a mutex; the GTK one offers the list in several formats and
 * produces the bytes only when another program asks. Reading goes the other way: the raw selection
 * text passes through parse_copied_files, which undoes what gnome_copied_files and uri_list write.
 * file_clipboard() serves whichever implementation current() holds.
 */
#include "platform/clipboard.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>

namespace od::platform {
namespace {

class LocalClipboard final : public FileClipboard {
 public:
  Result<void> set_files(const ClipboardFiles& files) override {
    std::lock_guard lock(mutex_);
    files_ = files;
    return ok();
  }
  std::optional<ClipboardFiles> files() override {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can use it while another thread replaces
    // the list.
    return files_;
  }
  void clear() override {
    std::lock_guard lock(mutex_);
    files_.reset();
  }

 private:
  std::mutex mutex_;
  std::optional<ClipboardFiles> files_;
};

// These values travel as the info number of each target entry and select the format in the data
// callback.
enum Target : guint { kGnome, kUriList, kKdeCut, kText };

class GtkFileClipboard final : public FileClipboard {
 public:
  Result<void> set_files(const ClipboardFiles& files) override {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    static const GtkTargetEntry kTargets[] = {
        {const_cast<gchar*>("x-special/gnome-copied-files"), 0, kGnome},
        {const_cast<gchar*>("text/uri-list"), 0, kUriList},
        {const_cast<gchar*>("application/x-kde-cutselection"), 0, kKdeCut},
        {const_cast<gchar*>("UTF8_STRING"), 0, kText},
        {const_cast<gchar*>("text/plain;charset=utf-8"), 0, kText},
    };
    // GTK asks for the data long after this call returns, so the callbacks need a heap copy. The
    // clear callback deletes it when the clipboard gets new contents or another owner.
    auto* owned = new ClipboardFiles(files);
    const bool ok = gtk_clipboard_set_with_data(
        clipboard, kTargets, G_N_ELEMENTS(kTargets),
        [](GtkClipboard*, GtkSelectionData* data, guint info, gpointer user) {
          const auto* f = static_cast<const ClipboardFiles*>(user);
          std::string body;
          switch (info) {
            case kGnome:
              body = gnome_copied_files(*f);
              break;
            case kUriList:
              body = uri_list(f->paths);
              break;
            case kKdeCut:
              body = f->cut ? "1" : "0";
              break;
            default:
              // Plain text gets raw paths, not URIs: "/a" and "/b" become "/a", a newline and
              // "/b", with no newline at the end.
              for (std::size_t i = 0; i < f->paths.size(); ++i) body += (i ? "\n" : "") + f->paths[i];
          }
          gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                                 reinterpret_cast<const guchar*>(body.data()),
                                 static_cast<gint>(body.size()));
        },
        [](GtkClipboard*, gpointer user) { delete static_cast<ClipboardFiles*>(user); }, owned);
    if (!ok) {
      // When GTK refuses the data it does not call the clear callback either, so the copy is
      // deleted here.
      delete owned;
      return fail("OSError(5): Het klembord kan niet worden gevuld");
    }
    // Keeps the list available after we exit where a clipboard manager runs.
    gtk_clipboard_set_can_store(clipboard, kTargets, G_N_ELEMENTS(kTargets));
    return od::ok();
  }

  std::optional<ClipboardFiles> files() override {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    // The GNOME format comes first because it carries the cut marker in its own body.
    for (const char* target : {"x-special/gnome-copied-files", "text/uri-list"}) {
      std::string body = selection_text(clipboard, target);
      if (body.empty()) continue;
      ClipboardFiles files = parse_copied_files(body, target[0] == 'x');
      // A plain uri list carries KDE's cut marker beside it.
      if (target[0] != 'x') files.cut = selection_text(clipboard, "application/x-kde-cutselection") == "1";
      // A body without a single local path counts as no list, so the next format still gets its
      // chance.
      if (!files.paths.empty()) return files;
    }
    return std::nullopt;
  }

  // Setting a text replaces the data from set_files, which makes GTK run the clear callback and
  // delete the stored copy.
  void clear() override { gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "", 0); }

 private:
  static std::string selection_text(GtkClipboard* clipboard, const char* target) {
    // Waits for the owner's answer while running the main loop, so other event handlers can run
    // before this returns.
    GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, gdk_atom_intern(target, FALSE));
    if (!data) return {};
    const guchar* bytes = gtk_selection_data_get_data(data);
    gint len = gtk_selection_data_get_length(data);
    std::string body = bytes && len > 0 ? std::string(reinterpret_cast<const char*>(bytes), len) : "";
    gtk_selection_data_free(data);
    return body;
  }
};

std::unique_ptr<FileClipboard>& current() {
  static std::unique_ptr<FileClipboard> clipboard = std::make_unique<LocalClipboard>();
  return clipboard;
}

}  // namespace

FileClipboard& file_clipboard() { return *current(); }

// Destroys the previous clipboard object and its contents. A reference obtained earlier from
// file_clipboard() is invalid afterwards, so switch before anything holds on to one.
void use_gtk_clipboard() { current() = std::make_unique<GtkFileClipboard>(); }

std::string file_uri(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string out = uri ? uri : "";
  g_free(uri);
  return out;
}

std::string gnome_copied_files(const ClipboardFiles& files) {
  std::string out = files.cut ? "cut" : "copy";
  for (const auto& p : files.paths) out += "\n" + file_uri(p);
  return out;
}

std::string uri_list(const std::vector<std::string>& paths) {
  std::string out;
  for (const auto& p : paths) out += file_uri(p) + "\r\n";
  return out;
}

ClipboardFiles parse_copied_files(const std::string& body, bool gnome_format) {
  ClipboardFiles out;
  std::istringstream in(body);
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    // Lines in a uri list end in CR LF and getline removes only the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only the very first line can be the marker. If it is neither "cut" nor "copy", it falls
    // through and is read as a URI, with cut left false.
    if (gnome_format && first) {
      first = false;
      if (line == "cut" || line == "copy") {
        out.cut = line == "cut";
        continue;
      }
    }
    first = false;
    if (line.empty() || line[0] == '#') continue;
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(line.c_str(), &host, nullptr);
    // A file on another machine is not a path here.
    const bool local = !host || !*host || std::string_view(host) == "localhost";
    // The path is null for anything that is not a valid file URI; such a line is dropped and the
    // rest still count.
    if (path && local) out.paths.push_back(path);
    g_free(path);
    g_free(host);
  }
  return out;
}

}  // namespace od::platform
