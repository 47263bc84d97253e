#include "platform/clipboard.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace od::platform {
namespace {

TEST(ClipboardFormats, WriteAndReadFileLists) {
  ClipboardFiles files{{"/data/a b.pdf", "/data/\xC3\xAB.txt"}, true};
  EXPECT_EQ(gnome_copied_files(files), "cut\nfile:///data/a%20b.pdf\nfile:///data/%C3%AB.txt");
  files.cut = false;
  EXPECT_EQ(gnome_copied_files(files).substr(0, 5), "copy\n");
  EXPECT_EQ(uri_list(files.paths), "file:///data/a%20b.pdf\r\nfile:///data/%C3%AB.txt\r\n");
  auto back = parse_copied_files("cut\nfile:///data/a%20b.pdf\nhttp://x/\n", true);
  EXPECT_TRUE(back.cut);
  ASSERT_EQ(back.paths.size(), 1u);
  EXPECT_EQ(back.paths[0], "/data/a b.pdf");
  back = parse_copied_files("# comment\r\nfile:///x/y.pdf\r\n", false);
  EXPECT_FALSE(back.cut);
  EXPECT_EQ(back.paths, std::vector<std::string>{"/x/y.pdf"});
}

// Other programs read the names back byte for byte, also names that are not UTF-8 and names holding the
// characters a URI gives a meaning to.
TEST(ClipboardFormats, UriListsEscapeEveryByteThatIsNotPlainAndReadBackExactly) {
  struct Case {
    std::string path;
    std::string uri;
  };
  const Case cases[] = {
      {"/d/factuur \xff\xfe.pdf", "file:///d/factuur%20%FF%FE.pdf"},
      {"/d/100% #3?.pdf", "file:///d/100%25%20%233%3F.pdf"},
      {"/d/regel\neen\r.pdf", "file:///d/regel%0Aeen%0D.pdf"},
      {"/d/\xe2\x82\xac 12,50 (kopie).pdf", "file:///d/%E2%82%AC%2012,50%20(kopie).pdf"},
  };
  std::vector<std::string> paths;
  std::string expected;
  for (const auto& c : cases) {
    paths.push_back(c.path);
    expected += c.uri + "\r\n";
  }
  EXPECT_EQ(uri_list(paths), expected);
  EXPECT_EQ(parse_copied_files(expected, false).paths, paths);
}

TEST(ClipboardFormats, OnlyFileUrisOfThisMachineArePaths) {
  struct Case {
    const char* body;
    bool gnome;
    bool cut;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {"cut\nfile:///d/a%20b.pdf", true, true, {"/d/a b.pdf"}},
      {"copy\nfile:///d/x\nfile://localhost/d/y", true, false, {"/d/x", "/d/y"}},
      {"file:///d/x\r\n", false, false, {"/d/x"}},
      {"https://x/a.pdf\nfile://andere-pc/d/x\nfile:///d/z", false, false, {"/d/z"}},
  };
  for (const auto& c : cases) {
    ClipboardFiles got = parse_copied_files(c.body, c.gnome);
    EXPECT_EQ(got.cut, c.cut) << c.body;
    EXPECT_EQ(got.paths, c.paths) << c.body;
  }
}

TEST(ClipboardFormats, TheLocalClipboardKeepsTheList) {
  ASSERT_TRUE(file_clipboard().set_files({{"/a"}, true}));
  auto got = file_clipboard().files();
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->cut);
  file_clipboard().clear();
  EXPECT_FALSE(file_clipboard().files());
}

// Under Xvfb: another program (xclip) reads our cut as "cut" with the file URIs.
TEST(GtkClipboard, ACutIsReadBackByAnotherProgramAsCut) {
  if (std::system("command -v Xvfb >/dev/null && command -v xclip >/dev/null") != 0)
    GTEST_SKIP() << "no Xvfb";
  // Xvfb picks a free display itself and names it once it takes connections. Without -noreset it
  // starts over when its last client leaves, and a client that connects meanwhile is turned away.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t xvfb = ::fork();
  if (xvfb == 0) {
    ::close(ready[0]);
    std::string fd = std::to_string(ready[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(ready[1]);
  // Stopped however the test ends: a server left running would hold the runner's output open.
  struct Stop {
    pid_t pid;
    ~Stop() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } stop{xvfb};
  std::string number;
  char c = 0;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(ready[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;
  ::setenv("DISPLAY", display.c_str(), 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  use_gtk_clipboard();
  ASSERT_TRUE(file_clipboard().set_files({{"/data/a b.pdf"}, true}));

  // xclip reads while our main loop answers the selection request.
  char* argv[] = {const_cast<char*>("xclip"),
                  const_cast<char*>("-selection"),
                  const_cast<char*>("clipboard"),
                  const_cast<char*>("-t"),
                  const_cast<char*>("x-special/gnome-copied-files"),
                  const_cast<char*>("-o"),
                  nullptr};
  gint out_fd = -1;
  GPid child = 0;
  ASSERT_TRUE(g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &child,
                                       nullptr, &out_fd, nullptr, nullptr));
  std::string got;
  GIOChannel* ch = g_io_channel_unix_new(out_fd);
  g_io_channel_set_flags(ch, G_IO_FLAG_NONBLOCK, nullptr);
  for (int i = 0; i < 500; ++i) {
    while (gtk_events_pending()) gtk_main_iteration();
    gchar buf[256];
    gsize n = 0;
    GIOStatus s = g_io_channel_read_chars(ch, buf, sizeof buf, &n, nullptr);
    got.append(buf, n);
    if (s == G_IO_STATUS_EOF) break;
    g_usleep(10000);
  }
  g_io_channel_unref(ch);
  EXPECT_EQ(got, "cut\nfile:///data/a%20b.pdf");
  // Read back as a paste would; after a clear nothing pastes a second time.
  auto back = file_clipboard().files();
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->paths, std::vector<std::string>{"/data/a b.pdf"});
  EXPECT_TRUE(back->cut);
  file_clipboard().clear();
  EXPECT_FALSE(file_clipboard().files());
}

}  // namespace
}  // namespace od::platform
