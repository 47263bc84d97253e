/*
 * Answers what files the clipboard holds, how many there are and whether they were cut.
 * SystemClipboard sends each desktop clipboard call to the main thread and blocks the caller until
 * the answer is back. The free functions work on any ClipboardBackend and turn failures into a
 * count of 0.
 */
#include "explorer/clipboard/clipboard_files.hpp"

#include <future>

namespace od::explorer {
namespace {

constexpr std::uint32_t kDropEffectCopy = 1;
constexpr std::uint32_t kDropEffectMove = 2;

class SystemClipboard final : public ClipboardBackend {
 public:
  explicit SystemClipboard(std::function<void(std::function<void()>)> post_main)
      : post_main_(std::move(post_main)) {}

  Result<ClipboardFiles> read_files() override {
    auto files = on_main([] { return platform::file_clipboard().files(); });
    return files.value_or(ClipboardFiles{});
  }
  bool has_virtual_files() override { return false; }
  Result<std::unique_ptr<VirtualFileSource>> virtual_files() override {
    return fail("Het klembord is niet te lezen: er worden geen bestanden aangeboden");
  }
  void clear() override {
    // The lambda returns a value because on_main passes its result through promise::set_value,
    // which needs an argument for a non-void type.
    on_main([] {
      platform::file_clipboard().clear();
      return true;
    });
  }

 private:
  // The desktop clipboard answers only on the main thread; the caller waits there.
  template <class Fn>
  auto on_main(Fn fn) -> decltype(fn()) {
    // Without a poster the call runs right here, so the caller must then already be on the main
    // thread. With one, the caller must be on another thread: a main thread waiting in get() could
    // not run the queued function.
    if (!post_main_) return fn();
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto promise = std::make_shared<std::promise<decltype(fn())>>();
    auto future = promise->get_future();
    post_main_([promise, fn] { promise->set_value(fn()); });
    return future.get();
  }

  std::function<void(std::function<void()>)> post_main_;
};

}  // namespace

std::unique_ptr<ClipboardBackend> system_clipboard(std::function<void(std::function<void()>)> post_main) {
  return std::make_unique<SystemClipboard>(std::move(post_main));
}

std::uint64_t count_virtual_files(ClipboardBackend& clipboard) {
  if (!clipboard.has_virtual_files()) return 0;
  auto source = clipboard.virtual_files();
  if (!source || !*source) return 0;
  auto descriptors = read_file_group_descriptor(**source);
  if (!descriptors) return 0;
  std::uint64_t n = 0;
  for (const auto& d : *descriptors) n += d.is_folder ? 0 : 1;
  return n;
}

std::uint64_t clipboard_file_count(ClipboardBackend& clipboard) {
  try {
    auto files = clipboard.read_files();
    if (files && !files->paths.empty()) return files->paths.size();
    return count_virtual_files(clipboard);
  } catch (...) {
    return 0;
  }
}

bool cut_from_drop_effect(const std::optional<Bytes>& drop_effect) {
  if (!drop_effect) return false;
  std::uint32_t value = 0;
  // Missing bytes count as zero. The bytes 02 00 00 00 give 2, move alone, so a cut; 03 00 00 00
  // has the copy bit as well and is not one.
  for (std::size_t i = 0; i < drop_effect->size() && i < 4; ++i)
    value |= std::uint32_t{(*drop_effect)[i]} << (8 * i);
  return (value & kDropEffectMove) && !(value & kDropEffectCopy);
}

}  // namespace od::explorer
