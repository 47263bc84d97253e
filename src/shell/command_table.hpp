// The one table of every command a page can call, the shell's services included. Each subsystem keeps its
// rows in commands_<subsystem>.cpp; a command gets its row only once it works.
#pragma once
#include <vector>

#include "shell/dispatcher.hpp"

namespace od::shell {

class App;

std::vector<CommandRow> service_commands(App& app);
std::vector<CommandRow> shell_commands(App& app);
std::vector<CommandRow> update_commands(App& app);
std::vector<CommandRow> explorer_commands();
std::vector<CommandRow> documents_commands();
std::vector<CommandRow> archives_commands();
std::vector<CommandRow> bookkeeping_commands();
std::vector<CommandRow> vat_commands();
std::vector<CommandRow> rates_commands();

std::vector<CommandRow> command_table(App& app);

}  // namespace od::shell
