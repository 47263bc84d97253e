// What the shell needs of the web-view layer, whichever transport serves the pages: the main loop,
// windows, events, and the request route to the dispatcher.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/command.hpp"
#include "common/events.hpp"
#include "common/result.hpp"

namespace od::webview {

struct WindowSpec {
  std::string label;
  std::string url;  // relative to the app origin: "index.html?map=..."
  std::string title;
  int width = 1440, height = 900, min_width = 1024, min_height = 640;
  std::optional<std::pair<double, double>> position;  // logical pixels; none centres the window
};

// What the system's file chooser is asked for.
struct PickOptions {
  bool directory = true;  // folders, else files
  bool multiple = false;
  std::string title;
  std::optional<std::string> start;  // the native folder it opens in
};

// The chosen native paths; none when the user cancelled.
using PickResult = Result<std::optional<std::vector<std::string>>>;

struct WindowState {
  std::string label;
  std::optional<bool> focused;
  std::optional<double> scale;
  std::optional<std::pair<double, double>> outer_position;  // physical pixels
};

// A command call arriving from a page: name, calling window (known to the transport, never taken from
// the page), body. `done` may be called from any thread, exactly once.
using IpcCall = std::function<void(std::string command, std::string window, RequestBody body,
                                   std::function<void(Answer)> done)>;

class Host : public EventSink {
 public:
  // Runs `fn` on the main thread.
  virtual void post(std::function<void()> fn) = 0;
  // Main thread only. The error is the layer's own text.
  virtual Result<void> open_window(const WindowSpec& spec) = 0;
  virtual std::vector<WindowState> windows() = 0;
  virtual bool has_window(const std::string& label) = 0;
  virtual bool set_title(const std::string& label, const std::string& title) = 0;
  // Runs the loop: `ready` is called on the main thread before any page request is answered. Returns the
  // exit code (0 when the last window closed).
  virtual int run(std::function<void()> ready) = 0;
  virtual void quit(int code) = 0;
  virtual std::string transport() const = 0;
  // The native window behind a label (GtkWindow*), or null where there is none. Main thread only.
  virtual void* native_window(const std::string& label) { return nullptr; }
  // A system drag of files out of a window (copy only), with a PNG as its image (empty: the default
  // one). `done` is called once, when the drag has ended; an error only when it could not run. Main
  // thread only. A page served to a browser cannot hand real files to another program.
  virtual void start_file_drag(const std::string& label, std::vector<std::string> paths, std::string png,
                               std::function<void(Result<void>)> done) {
    done(
        fail("Bestanden naar een ander programma slepen kan alleen in het programmavenster, niet in de "
             "browser"));
  }
  // The system's file chooser, modal to a window. `done` is called once, also when the window closes
  // first. Main thread only. A browser page has no native window to put it on.
  virtual void pick_paths(const std::string& label, PickOptions options,
                          std::function<void(PickResult)> done) {
    done(fail(
        "Het systeemvenster om een map te kiezen is er alleen in het programmavenster, niet in de browser"));
  }
};

}  // namespace od::webview
