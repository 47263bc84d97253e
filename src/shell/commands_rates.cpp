#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> rates_commands() {
  return {};
}

}  // namespace od::shell
