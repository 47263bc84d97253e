// Desktop notifications through libnotify. "Permission" means a notification daemon answers on the
// session bus; without one (a server, a test under Xvfb) nothing is shown and nothing fails.
#pragma once
#include <string>

namespace od::webview {

// Whether a notification daemon can be reached. May wait on the session bus: not for the main thread.
bool notifications_available();

// Shows a notification; false when it could not be shown (the caller swallows that).
bool send_notification(const std::string& title, const std::string& body);

}  // namespace od::webview
