/*
 * Hands a page's file drag to the window host and blocks the calling thread until the host reports
 * the end. An image that fails the checks becomes an empty string, and the drag still goes ahead.
 */
#include "shell/drag_out.hpp"

#include <future>
#include <memory>

#include "common/base64.hpp"

namespace od::shell {
namespace {

constexpr std::string_view kPngDataUrl = "data:image/png;base64,";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Bytes are read as unsigned so that 0x80 and above do not spread their sign over the result. The
// bytes 00 00 01 00 give 256.
std::uint32_t big_endian_u32(std::string_view bytes) {
  std::uint32_t v = 0;
  for (unsigned char c : bytes) v = (v << 8) | c;
  return v;
}

}  // namespace

std::string drag_image_png(std::string_view data_url) {
  if (!data_url.starts_with(kPngDataUrl)) return {};
  auto png = base64_decode(data_url.substr(kPngDataUrl.size()));
  // Signature, then the IHDR chunk: length, type, width, height.
  if (!png || png->size() < 24 || !png->starts_with(kPngSignature) || png->substr(12, 4) != "IHDR") return {};
  const std::uint32_t width = big_endian_u32(std::string_view(*png).substr(16, 4));
  const std::uint32_t height = big_endian_u32(std::string_view(*png).substr(20, 4));
  if (width == 0 || height == 0 || width > kMaxDragImageSide || height > kMaxDragImageSide) return {};
  return std::move(*png);
}

Answer start_file_drag(webview::Host* host, const std::string& window, std::vector<std::string> paths,
                       std::string_view image) {
  if (paths.empty()) return Answer::error("Er is niets om te slepen");
  if (!host) return Answer::error("Venster niet gevonden");
  // The host must call the callback exactly once: this function also holds the promise, so a
  // dropped callback would leave get() waiting.
  auto promise = std::make_shared<std::promise<Result<void>>>();
  auto ended = promise->get_future();
  host->post([host, window, paths = std::move(paths), png = drag_image_png(image), promise]() mutable {
    host->start_file_drag(window, std::move(paths), std::move(png),
                          [promise](Result<void> r) { promise->set_value(std::move(r)); });
  });
  return Answer::from(ended.get());
}

}  // namespace od::shell
