#include "explorer/cloud_folders.hpp"
#include "explorer/dir_listing.hpp"
#include "explorer/drives.hpp"
#include "explorer/search/search_files.hpp"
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

// The query comes as an object or an array, so it is decoded here rather than by the row's type check;
// the texts keep the form of the other argument errors.
Answer search_files_command(const CommandContext& ctx, const Args& args) {
  const std::string invalid = "invalid args `query` for command `search_files`: ";
  if (args.is_bytes())
    return Answer::error(invalid + "command search_files expected a value for key query but the IPC call used a bytes payload");
  const RequestBody& body = args.body();
  auto it = body.json.is_object() ? body.json.find("query") : body.json.end();
  if (it == body.json.end()) return Answer::error(invalid + "command search_files missing required key query");
  if (auto dup = explorer::duplicate_query_field(body.json_text))
    return Answer::error(invalid + "duplicate field `" + *dup + "`");
  auto query = explorer::decode_search_query(*it);
  if (!query) return Answer::error(invalid + query.error());
  auto store = ctx.get<explorer::StatusStore>();
  return Answer::from(explorer::search_files(*query, store.get()));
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
      {"search_files", Kind::Blocking, {}, search_files_command},
  };
}

}  // namespace od::shell
