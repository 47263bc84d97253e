#include "archives/archive_commands.hpp"
#include "archives/zip_rename.hpp"
#include "shell/command_table.hpp"

namespace od::shell {

std::vector<CommandRow> archives_commands() {
  return {
      {"archive_info",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"password", ArgType::OptString}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(archives::archive_info(args.str("path"), args.opt_str("password")));
       }},
      {"archive_entries",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"password", ArgType::OptString}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(archives::archive_entries(args.str("path"), args.opt_str("password")));
       }},
      {"extract_archive",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"options", ArgType::Object}},
       [](const CommandContext& ctx, const Args& args) {
         // Checked before anything is read or written.
         auto options = archives::extract_options_from_json(args.object("options"));
         if (!options) return Answer::error(options.error());
         archives::ProgressThrottle throttle(
             archives::monotonic_ns, [&ctx](std::uint64_t done, std::uint64_t total) {
               ctx.emit("extract-progress", Json{{"done", done}, {"total", total}});
             });
         return Answer::from(archives::extract_archive_to(
             args.str("path"), *options, [&throttle](std::uint64_t d, std::uint64_t t) { throttle(d, t); }));
       },
       {.changes_files = true}},
      {"extract_for_drag",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"only", ArgType::StringList}, {"password", ArgType::OptString}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(
             archives::extract_for_drag(args.str("path"), args.strings("only"), args.opt_str("password")));
       }},
      {"rename_in_archive",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"from", ArgType::String}, {"to", ArgType::String}},
       [](const CommandContext&, const Args& args) {
         return Answer::from(archives::rename_in_archive(args.str("path"), args.str("from"), args.str("to")));
       },
       {.changes_files = true}},
  };
}

}  // namespace od::shell
