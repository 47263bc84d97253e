#include "shell/app.hpp"
#include "shell/command_table.hpp"
#include "shell/file_commands.hpp"

namespace od::shell {

std::vector<CommandRow> shell_commands(App& app) {
  return {
      {"new_window",
       Kind::Task,
       {{"location", ArgType::OptString}},
       [&app](const CommandContext&, const Args& a) {
         return Answer::from(app.open_new_window(a.opt_str("location")));
       }},
      {"open_path",
       Kind::Inline,
       {{"path", ArgType::Path}},
       [](const CommandContext&, const Args& a) { return Answer::from(open_path(a.str("path"))); }},
      {"write_new_file",
       Kind::Blocking,
       {},
       [](const CommandContext&, const Args& a) { return Answer::from(write_new_file(a.body())); },
       {.raw_body = true,
        .changes_files = true,
        .max_body = 512u << 20}},  // whole documents made by the page
      {"copy_files_to_clipboard",
       Kind::Inline,
       {{"paths", ArgType::PathList}, {"cut", ArgType::Bool}},
       [](const CommandContext&, const Args& a) {
         return Answer::from(copy_files_to_clipboard(a.strings("paths"), a.boolean("cut")));
       }},
  };
}

}  // namespace od::shell
