#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> archives_commands() {
  return {};
}

}  // namespace od::shell
