#include <future>

#include "common/paths.hpp"
#include "explorer/clipboard/clipboard_files.hpp"
#include "explorer/cloud_folders.hpp"
#include "explorer/dir_listing.hpp"
#include "explorer/drives.hpp"
#include "explorer/file_ops/file_ops.hpp"
#include "explorer/file_ops/open_with.hpp"
#include "explorer/search/search_files.hpp"
#include "explorer/status_store.hpp"
#include "explorer/transfer/transfer.hpp"
#include "platform/apps.hpp"
#include "shell/command_table.hpp"

namespace od::shell {

namespace {

using explorer::StatusStore;

Answer set_status_command(const CommandContext& ctx, const Args& args) {
  auto store = ctx.get<StatusStore>();
  if (!store) return Answer::error(std::string(explorer::kPoisonedText));
  NullEvents none;
  EventSink& events = ctx.events ? *ctx.events : none;
  // Statuses are kept by the paths' text, the form in which listings show them.
  std::vector<std::string> keys;
  for (const auto& path : args.strings("paths")) keys.push_back(display_path(path));
  return Answer::from(explorer::set_status(*store, keys, args.opt_str("status"), events));
}

// The query comes as an object or an array, and a key given twice is refused, which only the text as
// received still shows.
std::optional<std::string> query_problem(const Json& value, const RequestBody& body) {
  if (auto dup = explorer::duplicate_query_field(body.json_text)) return "duplicate field `" + *dup + "`";
  auto query = explorer::decode_search_query(value);
  if (!query) return query.error();
  return std::nullopt;
}

Answer search_files_command(const CommandContext& ctx, const Args& args) {
  auto query = explorer::decode_search_query(args.object("query"));
  if (!query) return Answer::error(query.error());
  // The root inside the record follows the rule of every path argument.
  auto root = path_argument(query->root);
  if (!root) return Answer::error(root.error());
  query->root = std::move(*root);
  auto store = ctx.get<explorer::StatusStore>();
  auto result = explorer::search_files(*query, store.get());
  if (!result) return Answer::error(result.error());
  return Answer::json_text(explorer::search_result_text(*result));
}

// The store is created at start-up; a missing one answers like a broken one.
template <class Fn>
Answer with_store(const CommandContext& ctx, Fn fn) {
  auto store = ctx.get<StatusStore>();
  if (!store) return Answer::error(std::string(explorer::kPoisonedText));
  return Answer::from(fn(*store));
}

explorer::TransferServices transfer_services(const CommandContext& ctx, StatusStore& store) {
  explorer::TransferServices services;
  services.statuses = &store;
  services.events = ctx.events;
  return services;
}

Answer open_with_dialog(const CommandContext& ctx, const std::string& path) {
  if (!ctx.post_main) return Answer::error("Het kiezen van een app is hier niet beschikbaar");
  auto promise = std::make_shared<std::promise<Result<void>>>();
  auto outcome = promise->get_future();
  ctx.post_main([promise, native = ctx.native_window, window = ctx.window, path] {
    void* parent = native ? native(window) : nullptr;
    if (!parent) {
      promise->set_value(fail("Een app kiezen kan alleen in het programmavenster, niet in de browser"));
      return;
    }
    platform::choose_and_launch(parent, path,
                                [promise](Result<void> r) { promise->set_value(std::move(r)); });
  });
  return Answer::from(outcome.get());
}

}  // namespace

std::vector<CommandRow> explorer_commands() {
  return {
      {"list_dir",
       Kind::Task,
       {{"path", ArgType::Path}},
       [](const CommandContext& ctx, const Args& args) {
         auto listing = explorer::list_dir_pieces(args.str("path"), ctx.get<StatusStore>());
         return listing ? Answer::json_pieces(std::move(*listing)) : Answer::error(listing.error());
       }},
      {"list_drives",
       Kind::Task,
       {},
       [](const CommandContext&, const Args&) { return Answer::json(Json(explorer::list_drives())); }},
      {"volume_keys",
       Kind::Blocking,
       {{"paths", ArgType::PathList}},
       [](const CommandContext&, const Args& a) {
         Json keys = Json::array();
         for (const auto& k : explorer::volume_keys(a.strings("paths")))
           keys.push_back(k ? Json(*k) : Json(nullptr));
         return Answer::json(std::move(keys));
       }},
      {"list_cloud_folders",
       Kind::Blocking,
       {},
       [](const CommandContext&, const Args&) { return Answer::json(Json(explorer::list_cloud_folders())); }},
      {"set_status",
       Kind::Task,
       {{"paths", ArgType::PathList}, {"status", ArgType::OptString}},
       set_status_command},
      {"search_files", Kind::Blocking, {{"query", ArgType::Record, query_problem}}, search_files_command},
      {"delete_paths",
       Kind::Blocking,
       {{"paths", ArgType::PathList}},
       [](const CommandContext& ctx, const Args& a) {
         return with_store(ctx,
                           [&](StatusStore& s) { return explorer::delete_paths(s, a.strings("paths")); });
       },
       {.changes_files = true}},
      {"rename_path",
       Kind::Task,
       {{"path", ArgType::Path}, {"newName", ArgType::String}},
       [](const CommandContext& ctx, const Args& a) {
         return with_store(
             ctx, [&](StatusStore& s) { return explorer::rename_path(s, a.str("path"), a.str("newName")); });
       },
       {.changes_files = true}},
      {"create_folder",
       Kind::Task,
       {{"parent", ArgType::Path}, {"name", ArgType::OptString}},
       [](const CommandContext&, const Args& a) {
         return Answer::from(explorer::create_folder(a.str("parent"), a.opt_str("name")));
       },
       {.changes_files = true}},
      {"open_with_apps",
       Kind::Blocking,
       {{"path", ArgType::Path}},
       [](const CommandContext&, const Args& a) {
         return Answer::from(explorer::open_with_apps(a.str("path")));
       }},
      {"open_with_app",
       Kind::Blocking,
       {{"path", ArgType::Path}, {"id", ArgType::String}},
       [](const CommandContext&, const Args& a) {
         return Answer::from(explorer::open_with_app(a.str("path"), a.str("id")));
       }},
      {"open_with_dialog",
       Kind::Blocking,
       {{"path", ArgType::Path}},
       [](const CommandContext& ctx, const Args& a) { return open_with_dialog(ctx, a.str("path")); }},
      {"copy_into",
       Kind::Blocking,
       {{"paths", ArgType::PathList}, {"destination", ArgType::Path}, {"moving", ArgType::Bool}},
       [](const CommandContext& ctx, const Args& a) {
         return with_store(ctx, [&](StatusStore& s) {
           return explorer::copy_into(transfer_services(ctx, s), a.strings("paths"), a.str("destination"),
                                      a.boolean("moving"));
         });
       },
       {.changes_files = true}},
      {"paste_files",
       Kind::Blocking,
       {{"destination", ArgType::Path}},
       [](const CommandContext& ctx, const Args& a) {
         return with_store(ctx, [&](StatusStore& s) {
           auto clipboard = explorer::system_clipboard(ctx.post_main);
           return explorer::paste_files(transfer_services(ctx, s), *clipboard, a.str("destination"));
         });
       },
       {.changes_files = true}},
      {"clipboard_file_count",
       Kind::Blocking,
       {},
       [](const CommandContext& ctx, const Args&) {
         auto clipboard = explorer::system_clipboard(ctx.post_main);
         return Answer::json(explorer::clipboard_file_count(*clipboard));
       }},
      {"reveal_path",
       Kind::Inline,
       {{"path", ArgType::Path}},
       [](const CommandContext&, const Args& a) {
         return Answer::from(explorer::reveal_path(a.str("path")));
       }},
  };
}

}  // namespace od::shell
