#include "webview/desktop.hpp"

#include <gio/gunixinputstream.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "common/json.hpp"
#include "common/memory_budget.hpp"
#include "common/paths.hpp"
#include "common/thread_pool.hpp"
#include "platform/app_dirs.hpp"
#include "platform/clipboard.hpp"
#include "webview/piece_stream.hpp"
#include "webview/router.hpp"

namespace od::webview {
namespace {

constexpr const char* kOrigin = "orvalde://app/";
constexpr std::uint64_t kMaxRangeInMemory = 64ull * 1024 * 1024;

// Put in the top frame of our pages only, before the page's scripts: the desktop flag, and links that
// must go to the default handler instead of navigating the window.
constexpr const char* kBridgeScript = R"JS(
(() => {
  if (window.top !== window || location.protocol !== 'orvalde:') return;
  window.__orvaldeDesktop = true;
  document.addEventListener('click', (e) => {
    if (e.defaultPrevented || e.button !== 0 || e.altKey || e.metaKey) return;
    const a = e.target instanceof Element ? e.target.closest('a[href]') : null;
    if (!a) return;
    if (a.target !== '_blank' && !e.ctrlKey && !e.shiftKey) return;
    let url;
    try { url = new URL(a.href, location.href); } catch { return; }
    if (!['http:', 'https:', 'mailto:', 'tel:'].includes(url.protocol)) return;
    e.preventDefault();
    fetch('/ipc/' + encodeURIComponent('plugin:opener|open_url'), {
      method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ url: url.href }),
    });
  });
})();
)JS";

class DesktopHost;

struct WindowData {
  DesktopHost* host;
  std::string label;
  GtkWindow* window;
  WebKitWebView* view;
  // Files dragged over the window (from another program, or our own drag out): the page hears of them as
  // "drag-drop" notifications.
  bool drag_inside = false;
  bool drag_internal = false;  // the drag is our own drag out of this window
  bool drop_pending = false;
  guint pending_leave = 0;
  int drop_x = 0;
  int drop_y = 0;
};

// The drag of files out of a window that is running now; at most one at a time.
struct DragOut {
  GtkWidget* source = nullptr;  // the web view it started on
  GdkDragContext* context = nullptr;
  std::string uris;  // text/uri-list
  std::optional<std::string> error;
  std::function<void(Result<void>)> done;
};

DragOut* g_drag_out = nullptr;  // main thread only

// A file chooser that is open over a window; answered once, by the user or when the window closes.
struct PendingPick {
  DesktopHost* host;
  std::string label;
  GtkFileChooserNative* chooser = nullptr;
  std::function<void(PickResult)> done;
};

// Why a drag that ran did not reach a target; none for a drop, a drop on nothing and a cancel.
std::optional<std::string> drag_failure_text(GtkDragResult result) {
  switch (result) {
    case GTK_DRAG_RESULT_TIMEOUT_EXPIRED:
      return "Het andere programma nam de bestanden niet op tijd aan";
    case GTK_DRAG_RESULT_GRAB_BROKEN:
      return "Een ander programma onderbrak het slepen";
    case GTK_DRAG_RESULT_ERROR:
      return "Het systeem kon de bestanden niet overdragen";
    default:
      return std::nullopt;
  }
}

// The source side of the drag out: only the context it started answers.
void on_drag_data_get(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint, guint,
                      gpointer) {
  if (!g_drag_out || context != g_drag_out->context) return;
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(g_drag_out->uris.data()),
                         static_cast<gint>(g_drag_out->uris.size()));
  g_signal_stop_emission_by_name(widget, "drag-data-get");
}

gboolean on_drag_failed(GtkWidget*, GdkDragContext* context, GtkDragResult result, gpointer) {
  if (g_drag_out && context == g_drag_out->context) g_drag_out->error = drag_failure_text(result);
  return FALSE;
}

// GTK ends every drag it began with this signal, a failed one too.
void on_drag_end(GtkWidget*, GdkDragContext* context, gpointer) {
  if (!g_drag_out || context != g_drag_out->context) return;
  std::unique_ptr<DragOut> ended(g_drag_out);
  g_drag_out = nullptr;
  g_object_unref(ended->context);
  if (ended->error) ended->done(fail(*ended->error));
  else ended->done(ok());
}

// The page's drag image, or none when GDK cannot read it.
GdkPixbuf* png_pixbuf(const std::string& png) {
  if (png.empty()) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return nullptr;
  GdkPixbuf* pixbuf = nullptr;
  const bool read = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(),
                                            nullptr) != FALSE;
  if (gdk_pixbuf_loader_close(loader, nullptr) && read) pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pixbuf) g_object_ref(pixbuf);
  g_object_unref(loader);
  return pixbuf;
}

// Whether the first mouse button is down now: a drag out carries on the press that began it.
bool button_held(GtkWidget* widget) {
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(widget));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!pointer || !window) return false;
  GdkModifierType mask{};
  gdk_window_get_device_position(window, pointer, nullptr, nullptr, &mask);
  return (mask & GDK_BUTTON1_MASK) != 0;
}

bool offers_uri_list(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next)
    if (GDK_POINTER_TO_ATOM(t->data) == uri_list) return true;
  return false;
}

// Files from another program, or our own drag out while it passes over a window. Other drags made
// inside a page (text, images) stay with the page.
bool is_file_drag(GdkDragContext* context) {
  GtkWidget* source = gtk_drag_get_source_widget(context);
  if (source) return g_drag_out && source == g_drag_out->source;
  return offers_uri_list(context);
}

// To the one window's page; positions in physical pixels, as the page divides them by its pixel ratio.
// "internal" marks our own drag out coming back over the window it started from.
void notify_drag(WindowData* w, std::string_view type, int x, int y, const std::vector<std::string>& paths) {
  const int scale = std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(w->view)));
  Json texts = Json::array();
  for (const auto& p : paths) texts.push_back(display_path(p));
  Json payload = {
      {"type", type}, {"x", x * scale}, {"y", y * scale}, {"paths", texts}, {"internal", w->drag_internal}};
  std::string script =
      "window.__orvaldeDispatch && window.__orvaldeDispatch(\"drag-drop\", " + payload.dump() + ");";
  webkit_web_view_evaluate_javascript(w->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

void cancel_pending_leave(WindowData* w) {
  if (w->pending_leave) g_source_remove(w->pending_leave);
  w->pending_leave = 0;
}

gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time, gpointer user) {
  auto* w = static_cast<WindowData*>(user);
  if (!is_file_drag(context)) return FALSE;
  cancel_pending_leave(w);
  w->drag_internal = gtk_drag_get_source_widget(context) == GTK_WIDGET(w->view);
  notify_drag(w, w->drag_inside ? "over" : "enter", x, y, {});
  w->drag_inside = true;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer user) {
  auto* w = static_cast<WindowData*>(user);
  if (!w->drag_inside || w->pending_leave) return;
  // GTK also leaves just before a drop: report the leave only when no drop follows.
  w->pending_leave = g_timeout_add(
      80,
      [](gpointer data) -> gboolean {
        auto* win = static_cast<WindowData*>(data);
        win->pending_leave = 0;
        if (win->drag_inside && !win->drop_pending) {
          win->drag_inside = false;
          notify_drag(win, "leave", 0, 0, {});
        }
        return G_SOURCE_REMOVE;
      },
      w);
}

gboolean on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer user) {
  auto* w = static_cast<WindowData*>(user);
  if (!is_file_drag(context)) return FALSE;
  cancel_pending_leave(w);
  w->drag_internal = gtk_drag_get_source_widget(context) == GTK_WIDGET(w->view);
  w->drop_pending = true;
  w->drop_x = x;
  w->drop_y = y;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), time);
  return TRUE;
}

void on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                           guint, guint time, gpointer user) {
  auto* w = static_cast<WindowData*>(user);
  if (!w->drop_pending) return;
  w->drop_pending = false;
  w->drag_inside = false;
  std::vector<std::string> paths;
  const guchar* bytes = gtk_selection_data_get_data(data);
  const gint length = gtk_selection_data_get_length(data);
  if (bytes && length > 0)
    paths =
        platform::parse_copied_files(std::string(reinterpret_cast<const char*>(bytes), length), false).paths;
  // An empty list still reaches the page, which explains what can be dropped.
  notify_drag(w, "drop", w->drop_x, w->drop_y, paths);
  gtk_drag_finish(context, TRUE, FALSE, time);
  g_signal_stop_emission_by_name(widget, "drag-data-received");
}

class DesktopHost final : public Host {
 public:
  DesktopHost(const AssetStore& assets, IpcCall ipc, const std::string& app_id, BodyLimit body_limit)
      : router_(assets, std::move(ipc), "desktop", "posix", std::move(body_limit), &job_memory()) {
    std::string data = platform::local_dir(app_id).ok() ? *platform::local_dir(app_id) + "/webview" : "";
    WebKitWebsiteDataManager* manager =
        data.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", (data + "/data").c_str(),
                                              "base-cache-directory", (data + "/cache").c_str(), nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    webkit_web_context_register_uri_scheme(context_, "orvalde", &DesktopHost::on_scheme, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, "orvalde");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "orvalde");
    content_ = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    set_icon(assets);
  }

  void post(std::function<void()> fn) override {
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }

  Result<void> open_window(const WindowSpec& spec) override {
    if (windows_.count(spec.label)) return fail("er is al een venster " + spec.label);
    auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    if (!window) return fail("GTK kon geen venster maken");
    gtk_window_set_title(window, spec.title.c_str());
    gtk_window_set_default_size(window, spec.width, spec.height);
    GdkGeometry hints{};
    hints.min_width = spec.min_width;
    hints.min_height = spec.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    if (spec.position)
      gtk_window_move(window, static_cast<int>(spec.position->first),
                      static_cast<int>(spec.position->second));
    else gtk_window_set_position(window, GTK_WIN_POS_CENTER);

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                              "user-content-manager", content_, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, std::getenv("ORVALDE_DEVTOOLS") != nullptr);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    auto* data = new WindowData{this, spec.label, window, view};
    windows_[spec.label] = data;
    g_signal_connect(view, "decide-policy", G_CALLBACK(&DesktopHost::on_policy), data);
    g_signal_connect(view, "create", G_CALLBACK(&DesktopHost::on_create), data);
    g_signal_connect(window, "destroy", G_CALLBACK(&DesktopHost::on_destroy), data);
    g_signal_connect(view, "drag-motion", G_CALLBACK(on_drag_motion), data);
    g_signal_connect(view, "drag-leave", G_CALLBACK(on_drag_leave), data);
    g_signal_connect(view, "drag-drop", G_CALLBACK(on_drag_drop), data);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(on_drag_data_received), data);
    g_signal_connect(view, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
    g_signal_connect(view, "drag-failed", G_CALLBACK(on_drag_failed), nullptr);
    g_signal_connect(view, "drag-end", G_CALLBACK(on_drag_end), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, (std::string(kOrigin) + spec.url).c_str());
    gtk_widget_show_all(GTK_WIDGET(window));
    return ok();
  }

  std::vector<WindowState> windows() override {
    std::vector<WindowState> out;
    for (const auto& [label, w] : windows_) {
      WindowState s{label, std::nullopt, std::nullopt, std::nullopt};
      s.focused = gtk_window_is_active(w->window) != FALSE;
      const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w->window));
      s.scale = scale > 0 ? scale : 1;
      int x = 0, y = 0;
      gtk_window_get_position(w->window, &x, &y);  // logical: report physical like the placement expects
      s.outer_position = std::make_pair(x * *s.scale, y * *s.scale);
      out.push_back(s);
    }
    return out;
  }

  bool has_window(const std::string& label) override { return windows_.count(label) != 0; }

  bool set_title(const std::string& label, const std::string& title) override {
    auto it = windows_.find(label);
    if (it == windows_.end()) return false;
    gtk_window_set_title(it->second->window, title.c_str());
    return true;
  }

  void emit(std::string_view event, const Json& payload) override {
    std::string script = "window.__orvaldeDispatch && window.__orvaldeDispatch(" + Json(event).dump() + ", " +
                         payload.dump() + ");";
    post([this, script] {
      for (const auto& [label, w] : windows_)
        webkit_web_view_evaluate_javascript(w->view, script.c_str(), static_cast<gssize>(script.size()),
                                            nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }

  int run(std::function<void()> ready) override {
    ready();
    if (windows_.empty()) return exit_code_;
    gtk_main();
    return exit_code_;
  }

  void quit(int code) override {
    exit_code_ = code;
    gtk_main_quit();
  }

  std::string transport() const override { return "desktop"; }

  void* native_window(const std::string& label) override {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second->window;
  }

  void pick_paths(const std::string& label, PickOptions options,
                  std::function<void(PickResult)> done) override {
    auto it = windows_.find(label);
    if (it == windows_.end()) return done(fail("Venster niet gevonden"));
    const GtkFileChooserAction action =
        options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(options.title.c_str(), it->second->window, action,
                                    options.directory ? "Kiezen" : "Openen", "Annuleren");
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_file_chooser_set_local_only(fc, TRUE);  // only paths the back end can open
    gtk_file_chooser_set_select_multiple(fc, options.multiple);
    if (options.start) gtk_file_chooser_set_current_folder(fc, options.start->c_str());
    auto pick = std::make_unique<PendingPick>(PendingPick{this, label, chooser, std::move(done)});
    g_signal_connect(chooser, "response", G_CALLBACK(&DesktopHost::on_pick_response), pick.get());
    picks_.push_back(std::move(pick));
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
  }

  void start_file_drag(const std::string& label, std::vector<std::string> paths, std::string png,
                       std::function<void(Result<void>)> done) override {
    if (g_drag_out) return done(fail("Er worden al bestanden gesleept"));
    auto it = windows_.find(label);
    if (it == windows_.end()) return done(fail("Venster niet gevonden"));
    GtkWidget* view = GTK_WIDGET(it->second->view);
    // Released before the request got here: there is nothing left to drag.
    if (!button_held(view)) return done(ok());
    GtkTargetEntry entry{const_cast<gchar*>("text/uri-list"), 0, 0};
    GtkTargetList* targets = gtk_target_list_new(&entry, 1);
    GdkDragContext* context =
        gtk_drag_begin_with_coordinates(view, targets, GDK_ACTION_COPY, 1, nullptr, -1, -1);
    gtk_target_list_unref(targets);
    if (!context) return done(fail("Het slepen kon niet beginnen"));
    g_object_ref(context);
    if (GdkPixbuf* image = png_pixbuf(png)) {
      gtk_drag_set_icon_pixbuf(context, image, 0, 0);
      g_object_unref(image);
    } else {
      gtk_drag_set_icon_default(context);
    }
    g_drag_out = new DragOut{view, context, platform::uri_list(paths), std::nullopt, std::move(done)};
  }

 private:
  // The window icon in the sizes the desktop asks for most, all from the one icon the interface carries;
  // without it windows get the theme's default and start-up goes on.
  void set_icon(const AssetStore& assets) {
    if (!assets.contains("/icon.png")) return;
    auto icon = assets.lookup("/icon.png");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(icon->bytes->data()),
                                icon->bytes->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) {
        GList* list = g_list_append(nullptr, g_object_ref(pixbuf));
        for (int size : {128, 32})
          if (size < gdk_pixbuf_get_width(pixbuf))
            list = g_list_append(list, gdk_pixbuf_scale_simple(pixbuf, size, size, GDK_INTERP_HYPER));
        gtk_window_set_default_icon_list(list);
        g_list_free_full(list, g_object_unref);
      }
    }
    g_object_unref(loader);
  }

  std::string label_of(WebKitWebView* view) const {
    for (const auto& [label, w] : windows_)
      if (w->view == view) return label;
    return {};
  }

  static void on_pick_response(GtkNativeDialog* dialog, gint response, gpointer user) {
    auto* pick = static_cast<PendingPick*>(user);
    std::optional<std::vector<std::string>> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
      chosen.emplace();
      GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
      for (GSList* n = names; n; n = n->next) chosen->push_back(static_cast<const char*>(n->data));
      g_slist_free_full(names, g_free);
      if (chosen->empty()) chosen.reset();
    }
    pick->host->finish_pick(pick, std::move(chosen));
  }

  // Answers a chooser and lets it go; its signal is cut first, so a late response cannot answer twice.
  void finish_pick(PendingPick* pick, std::optional<std::vector<std::string>> chosen) {
    auto it = std::find_if(picks_.begin(), picks_.end(), [pick](const auto& p) { return p.get() == pick; });
    if (it == picks_.end()) return;
    std::unique_ptr<PendingPick> owned = std::move(*it);
    picks_.erase(it);
    g_signal_handlers_disconnect_by_data(owned->chooser, owned.get());
    gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(owned->chooser));
    g_object_unref(owned->chooser);
    owned->done(PickResult(std::move(chosen)));
  }

  static void on_destroy(GtkWidget*, gpointer user) {
    auto* w = static_cast<WindowData*>(user);
    DesktopHost* host = w->host;
    // A chooser over a closing window answers as cancelled, so its caller does not wait for ever.
    std::vector<PendingPick*> orphans;
    for (const auto& p : host->picks_)
      if (p->label == w->label) orphans.push_back(p.get());
    for (PendingPick* p : orphans) host->finish_pick(p, std::nullopt);
    host->windows_.erase(w->label);
    cancel_pending_leave(w);
    delete w;
    if (host->windows_.empty()) host->quit(0);
  }

  // Only our own origin is shown in a window; nothing navigates away or opens pop-ups.
  static gboolean on_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                            gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri && g_str_has_prefix(uri, kOrigin)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    if (uri &&
        (g_str_has_prefix(uri, "about:") || g_str_has_prefix(uri, "blob:") ||
         g_str_has_prefix(uri, "data:")) &&
        !webkit_navigation_action_is_user_gesture(action)) {
      webkit_policy_decision_use(decision);  // subframes of our own pages (previews)
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static void on_scheme(WebKitURISchemeRequest* request, gpointer user) {
    auto* host = static_cast<DesktopHost*>(user);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    std::string label = view ? host->label_of(view) : "";
    std::string u = uri ? uri : "";
    if (!u.starts_with(kOrigin) || label.empty()) {
      GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "Geen toegang");
      webkit_uri_scheme_request_finish_error(request, e);
      g_error_free(e);
      return;
    }
    RouteRequest req;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    req.method = method ? method : "GET";
    std::string rest = u.substr(std::string(kOrigin).size() - 1);
    req.path = rest.substr(0, rest.find_first_of("?#"));
    req.window = label;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      soup_message_headers_foreach(
          headers,
          [](const char* name, const char* value, gpointer data) {
            std::string n(name);
            for (auto& c : n) c = static_cast<char>(g_ascii_tolower(c));
            (*static_cast<std::map<std::string, std::string>*>(data))[n] = value;
          },
          &req.headers);
    }
    if (GInputStream* body = webkit_uri_scheme_request_get_http_body(request)) {
      const std::uint64_t limit = host->router_.body_limit(req.path);
      char buf[65536];
      gssize n;
      while (req.body.size() <= limit &&
             (n = g_input_stream_read(body, buf, sizeof buf, nullptr, nullptr)) > 0)
        req.body.insert(req.body.end(), buf, buf + n);
      g_object_unref(body);
      if (req.body.size() > limit) {
        RouteResponse r =
            Router::answer_response(Answer::error("Het verzoek is te groot voor deze opdracht"));
        r.status = 413;
        return finish(request, r);
      }
    }
    g_object_ref(request);
    host->router_.handle(std::move(req), [host, request](RouteResponse r) {
      std::shared_ptr<GInputStream> pieces;
      if (r.pieces) pieces = host->write_pieces(std::move(r.pieces));
      auto shared = std::make_shared<RouteResponse>(std::move(r));
      host->post([request, shared, pieces] {
        finish(request, *shared, pieces.get());
        g_object_unref(request);
      });
    });
  }

  // An answer written in pieces: the pieces are written on a thread of their own while the page reads the
  // stream. Letting go of the stream (the page cancelled, or the answer was never taken) stops the writer.
  std::shared_ptr<GInputStream> write_pieces(
      std::function<bool(const std::function<bool(std::string_view)>&)> write) {
    PieceStream made = make_piece_stream();
    std::shared_ptr<GInputStream> stream(made.stream, g_object_unref);
    try {
      writers_.post([write = std::move(write), writer = made.writer] {
        bool whole = false;
        try {
          whole = write([&writer](std::string_view piece) { return writer.put(piece); });
        } catch (...) {  // no memory for a piece: the answer ends broken
        }
        writer.end(whole);
      });
    } catch (...) {  // no thread to write it: the page reads a broken answer
      made.writer.end(false);
    }
    return stream;
  }

  static void finish(WebKitURISchemeRequest* request, RouteResponse& r, GInputStream* pieces = nullptr) {
    GInputStream* stream = nullptr;
    gint64 length = 0;
    if (r.file && r.file->length > kMaxRangeInMemory && r.status == 206) {
      // A huge range is answered shorter, as HTTP allows; the reader asks for the rest.
      r.file->length = kMaxRangeInMemory;
      for (auto& [k, v] : r.headers)
        if (k == "Content-Range") {
          auto slash = v.find('/');
          v = "bytes " + std::to_string(r.file->offset) + "-" +
              std::to_string(r.file->offset + r.file->length - 1) + v.substr(slash);
        }
    }
    if (pieces) {
      stream = G_INPUT_STREAM(g_object_ref(pieces));
      length = -1;
    } else if (r.file && r.status == 206) {
      std::string data(r.file->length, '\0');
      ssize_t n = ::pread(r.file->fd, data.data(), data.size(), static_cast<off_t>(r.file->offset));
      data.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      length = static_cast<gint64>(data.size());
      GBytes* bytes = g_bytes_new(data.data(), data.size());
      stream = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
    } else if (r.file) {
      int fd = ::dup(r.file->fd);
      ::lseek(fd, 0, SEEK_SET);
      stream = g_unix_input_stream_new(fd, TRUE);
      length = static_cast<gint64>(r.file->length);
    } else {
      // The stream reads the answer's own text, and its share of memory is held until it has been read.
      length = static_cast<gint64>(r.body.size());
      auto* kept = new std::pair<std::string, std::shared_ptr<void>>(std::move(r.body), r.hold);
      GBytes* bytes = g_bytes_new_with_free_func(
          kept->first.data(), kept->first.size(),
          [](gpointer data) { delete static_cast<std::pair<std::string, std::shared_ptr<void>>*>(data); },
          kept);
      stream = g_memory_input_stream_new_from_bytes(bytes);
      g_bytes_unref(bytes);
    }
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(r.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [k, v] : r.headers) {
      if (k == "Content-Type") webkit_uri_scheme_response_set_content_type(response, v.c_str());
      soup_message_headers_append(headers, k.c_str(), v.c_str());
    }
    // The page's fetch sees only these headers, not the stream's length: a worker that reads a file whole
    // only when it knows its size needs it, as the loopback server sends it.
    if (length >= 0) soup_message_headers_set_content_length(headers, length);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  Router router_;
  ThreadPool writers_{8, "od-pieces"};
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::map<std::string, WindowData*> windows_;
  std::vector<std::unique_ptr<PendingPick>> picks_;
  int exit_code_ = 0;
};

}  // namespace

std::unique_ptr<Host> make_desktop_host(const AssetStore& assets, IpcCall ipc, const std::string& app_id,
                                        BodyLimit body_limit) {
  // The window class names the desktop entry (its file is named after the identifier), so the desktop
  // shows the entry's name and icon for our windows.
  g_set_prgname(app_id.c_str());
  gdk_set_program_class("Orvalde");
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  platform::use_gtk_clipboard();
  return std::make_unique<DesktopHost>(assets, std::move(ipc), app_id, std::move(body_limit));
}

}  // namespace od::webview
