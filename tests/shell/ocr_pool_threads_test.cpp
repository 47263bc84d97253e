// Tesseract reads single-threaded on every pool thread that recognises, not only on the thread that
// started the recognizer: an OpenMP team per reading thread made later readings many times slower. A
// team's threads carry the name of the pool thread that started them and stay after the reading, so a
// team shows as more threads with the pool's name than the pool has.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <vector>

#include "common/temp_dir.hpp"
#include "documents/ocr/rendered_page.hpp"
#include "shell/command_table.hpp"

namespace od::shell {
namespace {

int threads_named(const std::string& name) {
  int count = 0;
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return -1;
  while (dirent* e = ::readdir(tasks)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string line;
    if (std::getline(comm, line) && line == name) ++count;
  }
  ::closedir(tasks);
  return count;
}

struct Reading {
  pid_t thread = 0;
  int pool_threads = 0;  // threads named like the pool's, counted on the reading's thread right after it
  std::string text;
};

TEST(OcrOnPoolThreads, EveryThreadThatReadsRecognisesSingleThreaded) {
  test::TempDir dir;
  const std::string page = dir / "bon.png";
  auto bytes = documents::ocr::testing::render_page();
  ASSERT_FALSE(bytes.empty());
  std::ofstream(page, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  // Each reading keeps its thread until the end, so the next one must run on another pool thread.
  std::mutex m;
  std::condition_variable cv;
  std::vector<Reading> readings;
  bool released = false;
  int answered = 0;
  std::vector<CommandRow> rows = documents_commands();
  for (auto& row : rows)
    if (row.name == "ocr_file")
      row.run = [&, inner = row.run](const CommandContext& ctx, const Args& args) {
        Answer a = inner(ctx, args);
        Reading r{::gettid(), threads_named("od-blocking"), a.is_error() ? a.error_text() : ""};
        if (!a.is_error()) r.text = a.json_value()["text"].get<std::string>();
        std::unique_lock lock(m);
        readings.push_back(r);
        cv.notify_all();
        cv.wait(lock, [&] { return released; });
        return a;
      };

  constexpr int kPoolThreads = 3;
  Dispatcher d(rows, {}, {}, 1, kPoolThreads);
  for (int turn = 1; turn <= kPoolThreads; ++turn) {
    RequestBody body;
    body.json = Json{{"path", page}, {"language", "nl"}, {"autoRotate", false}};
    ASSERT_TRUE(d.invoke_handler({"ocr_file", "main", std::move(body)}, [&](Answer) {
      std::lock_guard lock(m);
      ++answered;
      cv.notify_all();
    }));
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return readings.size() == std::size_t(turn); });
  }
  {
    std::unique_lock lock(m);
    released = true;
    cv.notify_all();
    cv.wait(lock, [&] { return answered == kPoolThreads; });
  }

  std::set<pid_t> threads;
  for (const auto& r : readings) {
    threads.insert(r.thread);
    EXPECT_NE(r.text.find("Totaal"), std::string::npos) << r.text;
    EXPECT_GE(r.pool_threads, 1);
    EXPECT_LE(r.pool_threads, kPoolThreads) << "Tesseract started threads of its own on thread " << r.thread;
  }
  EXPECT_EQ(threads.size(), std::size_t(kPoolThreads));
}

}  // namespace
}  // namespace od::shell
