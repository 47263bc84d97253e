#include "documents/spreadsheet/read_workbook.hpp"
#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> documents_commands() {
  return {
      // Workbooks can be large: read on the blocking pool while the task waits.
      {"read_spreadsheet", Kind::Blocking, {{"path", ArgType::String}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(documents::read_workbook(args.str("path")));
       }},
  };
}

}  // namespace od::shell
