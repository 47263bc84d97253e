#include "explorer/cloud_folders.hpp"
#include "explorer/dir_listing.hpp"
#include "explorer/drives.hpp"
#include "explorer/status_store.hpp"
#include "shell/command_table.hpp"

namespace od::shell {

namespace {

Answer set_status_command(const CommandContext& ctx, const Args& args) {
  auto store = ctx.get<explorer::StatusStore>();
  if (!store) return Answer::error(std::string(explorer::kPoisonedText));
  NullEvents none;
  EventSink& events = ctx.events ? *ctx.events : none;
  return Answer::from(explorer::set_status(*store, args.strings("paths"), args.opt_str("status"), events));
}

}  // namespace

std::vector<CommandRow> explorer_commands() {
  return {
      {"list_dir", Kind::Task, {{"path", ArgType::String}},
       [](const CommandContext& ctx, const Args& args) {
         auto store = ctx.get<explorer::StatusStore>();
         return Answer::from(explorer::list_dir(args.str("path"), store.get()));
       }},
      {"list_drives", Kind::Task, {},
       [](const CommandContext&, const Args&) { return Answer::json(Json(explorer::list_drives())); }},
      {"list_cloud_folders", Kind::Blocking, {},
       [](const CommandContext&, const Args&) { return Answer::json(Json(explorer::list_cloud_folders())); }},
      {"set_status", Kind::Task, {{"paths", ArgType::StringList}, {"status", ArgType::OptString}}, set_status_command},
  };
}

}  // namespace od::shell
