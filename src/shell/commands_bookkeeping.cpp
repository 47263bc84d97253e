#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> bookkeeping_commands() { return {}; }

}  // namespace od::shell
