#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> command_table(App& app) {
  std::vector<CommandRow> rows;
  for (auto part :
       {service_commands(app), shell_commands(app), update_commands(app), explorer_commands(),
        documents_commands(), archives_commands(), bookkeeping_commands(), vat_commands(), rates_commands()})
    for (auto& row : part) rows.push_back(std::move(row));
  return rows;
}

}  // namespace od::shell
