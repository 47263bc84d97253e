// The operations of the shell's own services that this program offers to its pages ("plugin:<service>|<op>").
// Which window may call which operation is the configuration's permission table; the dispatcher checks it.
#include "platform/known_folders.hpp"
#include "platform/spawn.hpp"
#include "shell/app.hpp"
#include "shell/command_table.hpp"
#include "shell/drag_out.hpp"
#include "shell/file_chooser.hpp"

namespace od::shell {
namespace {

CommandRow constant(std::string name, std::string value) {
  return {std::move(name), Kind::Inline, {}, [value](const CommandContext&, const Args&) {
            return Answer::json(value);
          }};
}

Answer open_url(const std::string& url) {
  if (!url_in_scope(url)) return Answer::error("Dit adres mag niet worden geopend: " + url);
  if (url.starts_with("ms-windows-store:"))
    return Answer::error("Op dit systeem is geen programma voor Microsoft Store-koppelingen");
  return Answer::from(platform::spawn_detached({"xdg-open", url}));
}

}  // namespace

std::vector<CommandRow> service_commands(App& app) {
  const AppContext& config = app.config();
  return {
      constant("plugin:app|version", config.version),
      constant("plugin:app|name", config.product),
      constant("plugin:app|identifier", config.identifier),
      constant("plugin:app|installer_type", config.installer_type),
      {"plugin:window|set_title",
       Kind::Inline,
       {{"value", ArgType::String}, {"label", ArgType::OptString}},
       [&app](const CommandContext& ctx, const Args& a) {
         if (!app.host() || !app.host()->set_title(a.opt_str("label").value_or(ctx.window), a.str("value")))
           return Answer::error("Venster niet gevonden");
         return Answer::null();
       }},
      {"plugin:path|resolve_directory",
       Kind::Inline,
       {{"directory", ArgType::String}},
       [](const CommandContext&, const Args& a) {
         return Answer::from(platform::known_folder(a.str("directory")));
       }},
      {"plugin:opener|open_url",
       Kind::Inline,
       {{"url", ArgType::String}},
       [](const CommandContext&, const Args& a) { return open_url(a.str("url")); }},
      // Answers when the drag has ended, so it waits on the blocking pool; the paths are checked like
      // every path argument.
      {"plugin:drag|start_drag",
       Kind::Blocking,
       {{"item", ArgType::PathList}, {"image", ArgType::String}},
       [&app](const CommandContext& ctx, const Args& a) {
         return start_file_drag(app.host(), ctx.window, a.strings("item"), a.str("image"));
       }},
      // Waits for the user on the blocking pool.
      {"plugin:dialog|open",
       Kind::Blocking,
       {{"options", ArgType::Record,
         [](const Json& value, const RequestBody&) { return pick_options_problem(value); }}},
       [&app](const CommandContext& ctx, const Args& a) {
         return pick_paths(app.host(), ctx.window, a.object("options"));
       }},
  };
}

}  // namespace od::shell
