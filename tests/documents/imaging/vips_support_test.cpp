#include "documents/imaging/vips_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

}  // namespace
}  // namespace od::documents
