// Dragging files out of a window to another program: the page asks, the window host runs the system
// drag, and the request is answered when the drag has ended.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/command.hpp"
#include "webview/host.hpp"

namespace od::shell {

// The PNG bytes of a "data:image/png;base64," URL whose image is at most kMaxDragImageSide pixels each way;
// empty for anything else (the drag then shows the default image). The size is read from the header, so
// a small text cannot ask for a huge picture.
inline constexpr int kMaxDragImageSide = 256;
std::string drag_image_png(std::string_view data_url);

// Waits for the drag; call it off the main thread. The error is the user's text.
Answer start_file_drag(webview::Host* host, const std::string& window, std::vector<std::string> paths,
                       std::string_view image);

}  // namespace od::shell
