// The interface's copy of the command table: each command's name and the types of its arguments as
// TypeScript, so the page calls a command only by a name the dispatcher knows, with the arguments it
// decodes. `make commands` writes it to the interface; a test of the shell fails while the two differ.
#pragma once
#include <string>
#include <vector>

#include "shell/dispatcher.hpp"

namespace od::shell {

// Where the interface keeps the text, from the top of the source tree.
inline constexpr const char* kInterfaceCommandTable = "ui/src/platform/commandTable.ts";

// The whole file, in the table's order; formatted as the interface's formatter leaves it.
std::string interface_command_table(const std::vector<CommandRow>& rows);

}  // namespace od::shell
