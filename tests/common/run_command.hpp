// Runs a shell command line built by a test itself (fixed tools, temporary paths) and collects its output.
#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace od::test {

struct RunResult {
  int status;
  std::string output;
};

// Standard error is collected with standard output.
inline RunResult run(const std::string& command) {
  RunResult result{-1, {}};
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool has_tool(const std::string& name) {
  return run("command -v " + name + " >/dev/null").status == 0;
}

}  // namespace od::test
