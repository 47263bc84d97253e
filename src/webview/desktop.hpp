// The desktop transport: GTK windows with WebKitGTK and the orvalde:// scheme.
#pragma once
#include <memory>
#include <string>

#include "webview/assets.hpp"
#include "webview/host.hpp"

namespace od::webview {

// nullptr when no display can be opened; the caller then serves on loopback.
std::unique_ptr<Host> make_desktop_host(const AssetStore& assets, IpcCall ipc, const std::string& app_id);

}  // namespace od::webview
