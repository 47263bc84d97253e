#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> vat_commands() {
  return {};
}

}  // namespace od::shell
