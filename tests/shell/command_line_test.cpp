#include "shell/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/temp_dir.hpp"

namespace od::shell {
namespace {

using Action = CommandLine::Action;

TEST(CommandLine, DecidesWhatToDo) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    bool serve;
    int port;
    bool port_fixed;
    std::string error;
  };
  const Case cases[] = {
      {{}, Action::Run, false, kDefaultPort, true, ""},
      {{"--serve"}, Action::Run, true, kDefaultPort, true, ""},
      {{"--serve=0"}, Action::Run, true, 0, false, ""},
      {{"--serve=65535"}, Action::Run, true, 65535, false, ""},
      // Paths handed over by a desktop are not options.
      {{"/home/a/factuur.pdf", "-"}, Action::Run, false, kDefaultPort, true, ""},
      {{"--", "--help"}, Action::Run, false, kDefaultPort, true, ""},
      {{"--help"}, Action::Help, false, kDefaultPort, true, ""},
      {{"--serve", "--version"}, Action::Version, false, kDefaultPort, true, ""},
      // Asking for help never fails, whatever else is on the line.
      {{"--onzin", "--help"}, Action::Help, false, kDefaultPort, true, ""},
      {{"--onzin"}, Action::Invalid, false, kDefaultPort, true, "Onbekende optie: --onzin"},
      {{"-h"}, Action::Invalid, false, kDefaultPort, true, "Onbekende optie: -h"},
      {{"--serve=65536"}, Action::Invalid, false, kDefaultPort, true, "Ongeldige poort: 65536"},
      {{"--serve="}, Action::Invalid, false, kDefaultPort, true, "Ongeldige poort: "},
      {{"--serve=80a", "--x"}, Action::Invalid, false, kDefaultPort, true, "Ongeldige poort: 80a"},
      {{"--serve=-1"}, Action::Invalid, false, kDefaultPort, true, "Ongeldige poort: -1"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const CommandLine cl = parse_command_line(c.args);
    EXPECT_EQ(cl.action, c.action);
    EXPECT_EQ(cl.error, c.error);
    if (c.action != Action::Run) continue;
    EXPECT_EQ(cl.serve, c.serve);
    EXPECT_EQ(cl.port, c.port);
    EXPECT_EQ(cl.port_fixed, c.port_fixed);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = usage_text();
  for (const char* option : {"--serve[=POORT]", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  EXPECT_EQ(usage.back(), '\n');
}

// A file opened from the desktop starts the window in its folder.
TEST(CommandLine, StartsInTheFolderOfTheFirstPath) {
  od::test::TempDir dir;
  dir.write("Bank 2026/afschrift.sta", ":20:X\n");
  const std::string bank = dir / "Bank 2026";
  const struct {
    std::vector<std::string> args;
    std::string cwd;
    std::optional<std::string> start;
  } cases[] = {
      {{bank + "/afschrift.sta"}, "/", bank},
      {{bank + "/"}, "/", bank},
      {{"afschrift.sta"}, bank, bank},
      {{"../Bank 2026/./afschrift.sta"}, bank, bank},
      {{"--serve", bank + "/afschrift.sta", "/"}, "/", bank},
      {{"--", "--serve"}, dir.path(), std::nullopt},
      {{bank + "/ontbreekt.sta"}, "/", std::nullopt},
      {{"--serve", "--version"}, "/", std::nullopt},
      {{}, "/", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.back());
    EXPECT_EQ(start_location(c.args, c.cwd), c.start);
  }
}

}  // namespace
}  // namespace od::shell
