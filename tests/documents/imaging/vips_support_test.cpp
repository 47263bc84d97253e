#include "documents/imaging/vips_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "documents/imaging/frame_renderer.hpp"

namespace od::documents {
namespace {

// The threads libvips runs its pipelines on, by the name it gives them.
int libvips_workers() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    count += name == "libvips worker";
  }
  return count;
}

// libvips 8.14 ends a worker that waited 15 s for work, and a pipeline starting just then can hand it a task
// that never runs, which hangs the pipeline. With the workers' wait unlimited none ends, so none can be lost.
TEST(VipsIdleWorkers, OutliveTheIdleTimeout) {
  ASSERT_TRUE(vips_ready());
  VipsImage* black = nullptr;
  ASSERT_EQ(vips_black(&black, 1000, 1000, nullptr), 0);
  Image image(black);
  Image in_memory(vips_image_copy_memory(image.get()));
  ASSERT_TRUE(in_memory);
  const int workers = libvips_workers();
  ASSERT_GT(workers, 0);
  std::this_thread::sleep_for(std::chrono::seconds(17));
  EXPECT_EQ(libvips_workers(), workers);
}

// A noisy baseline JPEG (so each row takes a while to decode) cut off inside its last rows.
std::vector<std::uint8_t> jpeg_cut_in_its_last_rows() {
  const int width = 400, height = 300;
  std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
  std::uint32_t seed = 12345;
  for (auto& p : pixels) p = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  Image raw(vips_image_new_from_memory(pixels.data(), pixels.size(), width, height, 3, VIPS_FORMAT_UCHAR));
  void* buffer = nullptr;
  size_t length = 0;
  EXPECT_EQ(vips_jpegsave_buffer(raw.get(), &buffer, &length, "Q", 90, nullptr), 0);
  std::vector<std::uint8_t> jpeg(static_cast<std::uint8_t*>(buffer),
                                 static_cast<std::uint8_t*>(buffer) + length - 1000);
  g_free(buffer);
  return jpeg;
}

// libvips 8.14 returns a pipeline as done once its last tile is handed out, while workers may still be
// computing the last tiles: one that failed then went unreported, and a file cut off in its last rows came
// out as a whole image, in 15 to 37 of 100 decodes here. Each way the program decodes it must fail every
// time.
TEST(VipsPipelines, ATileThatFailsLastFailsTheImage) {
  ASSERT_TRUE(vips_ready());
  const std::vector<std::uint8_t> cut = jpeg_cut_in_its_last_rows();
  ASSERT_TRUE(load(cut, VIPS_ACCESS_RANDOM));  // the header is whole: only pixels are missing
  struct Case {
    const char* name;
    bool (*decodes)(const std::vector<std::uint8_t>&);
  } cases[] = {
      {"streamed to a JPEG",
       [](const std::vector<std::uint8_t>& b) {
         return std::holds_alternative<ImageBytes>(reencode_as_jpeg(b));
       }},
      {"decoded into memory",
       [](const std::vector<std::uint8_t>& b) {
         return std::holds_alternative<FrameRenderer>(FrameRenderer::open(b));
       }},
  };
  for (const auto& c : cases) {
    int decoded = 0;
    for (int i = 0; i < 100; ++i) decoded += c.decodes(cut);
    EXPECT_EQ(decoded, 0) << c.name << ": of 100 decodes";
  }
}

}  // namespace
}  // namespace od::documents
