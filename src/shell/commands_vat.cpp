#include "shell/command_table.hpp"
#include "vat/vat_check.hpp"

namespace od::shell {

std::vector<CommandRow> vat_commands() {
  return {
      {"write_vat_check",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"json", ArgType::String}},
       [](const CommandContext&, const Args& a) {
         return Answer::from(vat::write_vat_check(a.str("path"), a.str("json")));
       }},
      {"read_vat_check",
       Kind::Blocking,
       {{"path", ArgType::Path}},
       [](const CommandContext&, const Args& a) {
         auto stored = vat::read_vat_check_task(a.str("path"));
         if (!stored) return Answer::error(stored.error());
         return *stored ? Answer::json(Json(**stored)) : Answer::null();
       }},
  };
}

}  // namespace od::shell
