#include "webview/desktop.hpp"

namespace od::webview {

std::unique_ptr<Host> make_desktop_host(const AssetStore&, IpcCall, const std::string&) { return nullptr; }

}  // namespace od::webview
