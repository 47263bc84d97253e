#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> explorer_commands() {
  return {};
}

}  // namespace od::shell
