#include "shell/config.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/base64.hpp"
#include "shell/build_settings.hpp"

namespace od::shell {

AppContext app_context() {
  AppContext c;
  c.identifier = OD_BUILD_APP_ID;
  c.main_window = {"main", "index.html", c.product, 1440, 900, 1024, 640};
  c.update.endpoint = OD_BUILD_UPDATE_ENDPOINT;
  c.update.pubkey = OD_BUILD_UPDATE_PUBKEY;
  return c;
}

bool is_app_window_label(std::string_view label) {
  if (label == "main") return true;
  // "venster-*" as a glob: anything after the hyphen, also letters.
  return label.starts_with("venster-");
}

namespace {

// Allowed shell operations, keyed "plugin:<service>|<op>".
constexpr std::array kAllowed = {
    "plugin:app|version",
    "plugin:app|name",
    "plugin:app|identifier",
    "plugin:app|app_show",
    "plugin:app|installer_type",
    "plugin:app|tauri_version",
    "plugin:app|default_window_icon",
    "plugin:event|emit",
    "plugin:event|emit_to",
    "plugin:event|listen",
    "plugin:event|unlisten",
    "plugin:path|resolve_directory",
    "plugin:path|resolve",
    "plugin:path|normalize",
    "plugin:path|join",
    "plugin:path|dirname",
    "plugin:path|extname",
    "plugin:path|basename",
    "plugin:path|is_absolute",
    "plugin:resources|close",
    "plugin:window|get_all_windows",
    "plugin:window|scale_factor",
    "plugin:window|inner_position",
    "plugin:window|outer_position",
    "plugin:window|inner_size",
    "plugin:window|outer_size",
    "plugin:window|is_fullscreen",
    "plugin:window|is_minimized",
    "plugin:window|is_maximized",
    "plugin:window|is_focused",
    "plugin:window|is_decorated",
    "plugin:window|is_resizable",
    "plugin:window|is_maximizable",
    "plugin:window|is_minimizable",
    "plugin:window|is_closable",
    "plugin:window|is_visible",
    "plugin:window|is_enabled",
    "plugin:window|is_always_on_top",
    "plugin:window|title",
    "plugin:window|theme",
    "plugin:window|current_monitor",
    "plugin:window|primary_monitor",
    "plugin:window|available_monitors",
    "plugin:window|monitor_from_point",
    "plugin:window|cursor_position",
    "plugin:window|internal_toggle_maximize",
    "plugin:window|set_title",
    "plugin:dialog|open",
    "plugin:drag|start_drag",
    "plugin:notification|notify",
    "plugin:notification|show",
    "plugin:notification|batch",
    "plugin:notification|cancel",
    "plugin:notification|is_permission_granted",
    "plugin:notification|request_permission",
    "plugin:notification|permission_state",
    "plugin:notification|register_action_types",
    "plugin:notification|register_listener",
    "plugin:notification|get_active",
    "plugin:notification|get_pending",
    "plugin:notification|remove_active",
    "plugin:notification|create_channel",
    "plugin:notification|delete_channel",
    "plugin:notification|list_channels",
    "plugin:opener|open_url",
    "plugin:opener|reveal_item_in_dir",
    "plugin:process|restart",
    "plugin:updater|check",
    "plugin:updater|download",
    "plugin:updater|install",
    "plugin:updater|download_and_install",
    "plugin:webview|get_all_webviews",
    "plugin:webview|webview_position",
    "plugin:webview|webview_size",
    "plugin:webview|internal_toggle_devtools",
    "plugin:menu|new",
    "plugin:menu|append",
    "plugin:menu|prepend",
    "plugin:menu|insert",
    "plugin:menu|remove",
    "plugin:menu|remove_at",
    "plugin:menu|items",
    "plugin:menu|get",
    "plugin:menu|popup",
    "plugin:menu|create_default",
    "plugin:menu|set_as_app_menu",
    "plugin:menu|set_as_window_menu",
    "plugin:menu|text",
    "plugin:menu|set_text",
    "plugin:menu|is_enabled",
    "plugin:menu|set_enabled",
    "plugin:menu|set_accelerator",
    "plugin:menu|is_checked",
    "plugin:menu|set_checked",
    "plugin:menu|set_icon",
    "plugin:tray|new",
    "plugin:tray|get_by_id",
    "plugin:tray|remove_by_id",
    "plugin:tray|set_icon",
    "plugin:tray|set_menu",
    "plugin:tray|set_tooltip",
    "plugin:tray|set_title",
    "plugin:tray|set_visible",
    "plugin:image|new",
    "plugin:image|from_bytes",
    "plugin:image|from_path",
    "plugin:image|rgba",
    "plugin:image|size",
};

}  // namespace

std::optional<std::string> acl_refusal(std::string_view label, std::string_view key) {
  const bool listed = std::any_of(kAllowed.begin(), kAllowed.end(), [&](const char* k) { return key == k; });
  if (listed && is_app_window_label(label)) return std::nullopt;
  return "Command " + std::string(key) + " not allowed by ACL";
}

bool url_in_scope(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme;
  for (char c : url.substr(0, colon))
    scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme == "mailto" || scheme == "tel" || scheme == "ms-windows-store") return true;
  if (scheme == "http" || scheme == "https")
    return url.substr(colon).starts_with("://") && url.size() > colon + 3;
  return false;
}

std::optional<std::string> decode_update_pubkey(std::string_view setting) {
  auto file = base64_decode(setting);
  if (!file) return std::nullopt;
  // Line 1: "untrusted comment: ..."; line 2: Base64 of "Ed" + 8-byte key id + 32-byte key.
  auto nl = file->find('\n');
  if (nl == std::string::npos) return std::nullopt;
  std::string line = file->substr(nl + 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  auto key = base64_decode(line);
  if (!key || key->size() != 42 || key->substr(0, 2) != "Ed") return std::nullopt;
  return key;
}

}  // namespace od::shell
