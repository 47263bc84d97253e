// The desktop transport: GTK windows with WebKitGTK and the orvalde:// scheme.
#pragma once
#include <memory>
#include <string>

#include "webview/assets.hpp"
#include "webview/host.hpp"
#include "webview/router.hpp"

namespace od::webview {

// nullptr when no display can be opened; the caller then serves on loopback. `body_limit` as the router's.
std::unique_ptr<Host> make_desktop_host(const AssetStore& assets, IpcCall ipc, const std::string& app_id,
                                        BodyLimit body_limit = nullptr);

}  // namespace od::webview
