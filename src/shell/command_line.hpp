// The program's options: what to do before anything else starts. Reading them touches no file, so
// --help and --version work on any machine and leave the user's folders alone.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace od::shell {

constexpr std::uint16_t kDefaultPort = 47813;

struct CommandLine {
  enum class Action { Run, Help, Version, Invalid };
  Action action = Action::Run;
  bool serve = false;
  std::uint16_t port = kDefaultPort;
  // False when the user chose the port (0 asks for any free one).
  bool port_fixed = true;
  // For Invalid: what was wrong, one Dutch line.
  std::string error;
};

// Arguments without their program name. Words that are not options (such as paths a desktop hands
// over) are left alone; "--" ends the options. The first --help or --version wins over the rest.
CommandLine parse_command_line(const std::vector<std::string>& args);

// Where a window opened with these arguments starts: the folder named by the first word that is not an
// option (a file stands for the folder holding it), relative to `cwd`. The desktop hands over the files
// a user opens with Orvalde this way. Nothing when there is no such word or it names nothing here.
std::optional<std::string> start_location(const std::vector<std::string>& args, const std::string& cwd);

// The short usage, ending in a line feed.
std::string usage_text();

// Exit codes: 0 after --help and --version, 2 for a wrong option (the shells' convention).
constexpr int kUsageExitCode = 2;

}  // namespace od::shell
