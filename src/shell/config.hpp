// The application's fixed configuration, built once at start-up, and the window permissions of the
// shell's own services.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace od::shell {

struct WindowConfig {
  std::string label;
  std::string page;
  std::string title;
  int width = 1440;
  int height = 900;
  int min_width = 1024;
  int min_height = 640;
};

// Environment variable that replaces the update endpoint (a mirror, tests).
inline constexpr const char* kUpdateUrlVariable = "ORVALDE_UPDATE_URL";

struct UpdateConfig {
  std::string endpoint;
  std::string pubkey;  // Base64 of the minisign public key file
  std::string install_mode = "passive";
};

struct AppContext {
  std::string product = "Orvalde";
  std::string version = "2.1.0";
  int version_major = 2, version_minor = 1, version_patch = 0;
  std::string identifier;
  std::string package = "orvalde";
  // The package kind the installer and the update service take: a tar.gz of the per-user install
  // folder, installed by its install.sh.
  std::string installer_type = "tar.gz";
  WindowConfig main_window;
  UpdateConfig update;
};

AppContext app_context();

// "Command <key> not allowed by ACL" or nullopt when a page in window `label` may call the service
// operation `key` ("plugin:<service>|<op>"). The program's own commands are never checked here.
std::optional<std::string> acl_refusal(std::string_view label, std::string_view key);

// Whether `label` is one of the application's windows ("main" or "venster-*").
bool is_app_window_label(std::string_view label);

// Scopes of open_url: mailto, tel, http(s) and ms-windows-store.
bool url_in_scope(std::string_view url);

// The minisign public key decoded twice (Base64 of the key file, whose second line is Base64 again):
// the 42 key bytes (algorithm, key id, Ed25519 key), or nullopt when malformed.
std::optional<std::string> decode_update_pubkey(std::string_view setting);

}  // namespace od::shell
