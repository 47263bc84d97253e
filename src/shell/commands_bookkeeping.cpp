#include "bookkeeping/bank/statement_reading.hpp"
#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> bookkeeping_commands() {
  return {
      // The bank view reads a statement as the conversion does; a file of 20 MiB takes a moment.
      {"read_bank_statement",
       Kind::Blocking,
       {{"path", ArgType::Path}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(bookkeeping::bank::read_statement_file(args.str("path")));
       }},
  };
}

}  // namespace od::shell
