/*
 * Checks the path from a file to the programs that can open it, and to the file manager.
 * dotted_extension and order_apps are tested on plain values. The listing and launching tests set
 * up a private desktop environment through environment variables, with small programs that leave a
 * file behind as proof that they ran. Launching returns before such a program is done, so those
 * tests poll with wait_for_content.
 */
#include "explorer/file_ops/open_with.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "explorer/file_ops/temp_dir.hpp"

namespace od::explorer {
namespace {

using od::test::TempDir;

// The launched program runs on its own; a busy machine can take seconds, and the file exists before it is
// written.
void wait_for_content(TempDir& dir, const std::string& name, const std::string& expected) {
  // Waits at most 600 times 50 ms, about 30 seconds.
  for (int i = 0; i < 600; ++i) {
    if (dir.exists(name) && dir.read(name) == expected) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Reached when time runs out: a last comparison that fails with the content found, or with "(no
  // file)".
  EXPECT_EQ(dir.exists(name) ? dir.read(name) : std::string("(no file)"), expected);
}

TEST(DottedExtension, TakesTheTextAfterTheLastDot) {
  const std::string none = "Dit bestand heeft geen extensie; kies een app via \"Andere app kiezen\"";
  struct Case {
    const char* path;
    // A null answer means that the error sentence is expected. A dot at the start of the name, as
    // in .gitignore, begins no extension, while a dot at the end gives just ".".
    const char* answer;
  };
  const Case cases[] = {
      {"/x/notes.TXT", ".TXT"}, {"/x/archief.tar.gz", ".gz"}, {"/x/report.", "."}, {"/x/.gitignore", nullptr},
      {"/x/geenpunt", nullptr}, {"/x/..", nullptr},           {"/", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = dotted_extension(c.path);
    EXPECT_EQ(r ? *r : r.error(), c.answer ? c.answer : none);
  }
}

std::vector<std::string> names(const std::vector<OpenWithApp>& apps) {
  std::vector<std::string> out;
  // The star marks the default, so one comparison checks both order and flag.
  for (const auto& a : apps) out.push_back(a.name + (a.is_default ? "*" : ""));
  return out;
}

TEST(OrderApps, DefaultFirstThenByNameWithoutRepeats) {
  using V = std::vector<std::string>;
  platform::AppsForType t;
  t.recommended = {{"p", "paint"}, {"p3", "Paint 3D"}, {"a", "Adobe Acrobat"}};
  t.default_name = "Adobe Acrobat";
  // The default moves from third place to first. The rest is sorted without regard to case: by
  // byte value "Paint 3D" would come before "paint".
  EXPECT_EQ(names(order_apps(t)), (V{"Adobe Acrobat*", "paint", "Paint 3D"}));

  t.recommended = {{"v1", "Viewer"}, {"v2", "Viewer"}, {"b", "Bekijker"}};
  t.default_name.reset();
  auto apps = order_apps(t);
  EXPECT_EQ(names(apps), (V{"Bekijker", "Viewer"}));
  EXPECT_EQ(apps[1].id, "v1");  // the first in the desktop's order stays

  t.recommended = {{"x1", "Xed"}, {"z", "Zed"}, {"x2", "Xed"}};
  t.default_name = "Xed";
  apps = order_apps(t);
  // The default is matched by name, and two programs share it. The first one, x1, takes the flag
  // and the second is dropped.
  EXPECT_EQ(names(apps), (V{"Xed*", "Zed"}));
  EXPECT_EQ(apps[0].id, "x1");
}

// Desktop files and mimeapps.list in a private data folder; the programs write a marker file.
TEST(OpenWith, ListsAndLaunchesDesktopPrograms) {
  TempDir dir;
  ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // Only the system's MIME database, none of its programs.
  ::mkdir((dir / "sys").c_str(), 0755);
  ASSERT_EQ(::symlink("/usr/share/mime", (dir / "sys/mime").c_str()), 0);
  ::setenv("XDG_DATA_DIRS", (dir / "sys").c_str(), 1);
  ::mkdir((dir / "data").c_str(), 0700);
  ::mkdir((dir / "data/applications").c_str(), 0700);
  ::mkdir((dir / "config").c_str(), 0700);
  // The launcher replaces %f with the path of the file, so the program copies that file to
  // marker-<id>. The marker's name tells which program ran and its content which file it got.
  auto app = [&](const std::string& id, const std::string& name) {
    dir.write("data/applications/" + id, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=cp %f " +
                                             dir.path() + "/marker-" + id + "\nMimeType=text/plain;\n");
  };
  app("notitie.desktop", "Notitieblok");
  app("bewerker.desktop", "Bewerker");
  // Bewerker comes first both here and by name, so finding Notitieblok in front below can only
  // come from its being the default.
  dir.write("config/mimeapps.list",
            "[Default Applications]\ntext/plain=notitie.desktop\n"
            "[Added Associations]\ntext/plain=bewerker.desktop;notitie.desktop;\n");
  dir.write("brief.txt", "hallo");

  auto apps = open_with_apps(dir / "brief.txt");
  ASSERT_TRUE(apps) << apps.error();
  ASSERT_EQ(apps->size(), 2u);
  EXPECT_EQ((*apps)[0].id, "notitie.desktop");
  EXPECT_TRUE((*apps)[0].is_default);
  EXPECT_EQ((*apps)[1].name, "Bewerker");
  EXPECT_EQ(
      Json(*apps).dump(),
      R"([{"id":"notitie.desktop","name":"Notitieblok","isDefault":true},{"id":"bewerker.desktop","name":"Bewerker","isDefault":false}])");

  // Success says that the program was started, not that it finished, hence the wait.
  ASSERT_TRUE(open_with_app(dir / "brief.txt", "bewerker.desktop"));
  wait_for_content(dir, "marker-bewerker.desktop", "hallo");
  EXPECT_EQ(open_with_app(dir / "brief.txt", "weg.desktop").error(),
            "Deze app is niet meer beschikbaar voor dit bestandstype");
  // This file does not exist either, but the missing extension is what gets reported.
  EXPECT_EQ(open_with_app(dir / "geenpunt", "bewerker.desktop").error(),
            "Dit bestand heeft geen extensie; kies een app via \"Andere app kiezen\"");
}

// Without a file manager on the bus, the folder goes to xdg-open (a fake here) as an argument, no shell.
TEST(RevealPath, FallsBackToOpeningTheFolder) {
  TempDir dir;
  ::mkdir((dir / "bin").c_str(), 0755);
  // The fake writes each argument on a line of its own, so an argument split at a space would show
  // up as extra lines.
  dir.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " + dir.path() + "/argv\n");
  ::chmod((dir / "bin/xdg-open").c_str(), 0755);
  ::setenv("PATH", ((dir / "bin") + ":/usr/bin:/bin").c_str(), 1);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("DISPLAY");
  ::mkdir((dir / "map met spatie").c_str(), 0755);
  dir.write("map met spatie/a.pdf", "");
  EXPECT_EQ(reveal_path(dir / "weg.pdf").error(), "Dit bestand of deze map bestaat niet (meer)");
  ASSERT_TRUE(reveal_path(dir / "map met spatie/a.pdf"));
  // One line is expected: the folder holding the file, not the file itself, as a URI with its
  // spaces encoded.
  wait_for_content(dir, "argv", "file://" + dir.path() + "/map%20met%20spatie\n");
}

}  // namespace
}  // namespace od::explorer
