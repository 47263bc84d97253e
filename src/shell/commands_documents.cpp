#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> documents_commands() {
  return {};
}

}  // namespace od::shell
