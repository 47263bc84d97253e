// The whole table as the program builds it, and the shell's services answered through it.
#include "shell/command_table.hpp"

#include <gtest/gtest.h>

#include <future>
#include <set>

#include "shell/app.hpp"
#include "shell/test_host.hpp"

namespace od::shell {
namespace {

// Windows by label; titles are recorded.
class TitleHost final : public testing::TestHost {
 public:
  bool has_window(const std::string& label) override { return label == "main"; }
  bool set_title(const std::string& label, const std::string& title) override {
    if (label != "main") return false;
    titles.push_back(title);
    return true;
  }

  std::vector<std::string> titles;
};

Answer call(App& app, const std::string& command, const std::string& window, Json args) {
  RequestBody body;
  body.json = std::move(args);
  std::promise<Answer> answer;
  app.ipc(command, window, std::move(body), [&answer](Answer a) { answer.set_value(std::move(a)); });
  return answer.get_future().get();
}

TEST(CommandTable, NamesAreUniqueAndExactlyTheFileChangersEmptyTheSearchCache) {
  App app(app_context());
  std::set<std::string> names, changers, inline_commands;
  for (const auto& row : command_table(app)) {
    EXPECT_TRUE(names.insert(row.name).second) << "twice: " << row.name;
    if (row.traits.changes_files) changers.insert(row.name);
    if (row.kind == Kind::Inline && !row.name.starts_with("plugin:")) inline_commands.insert(row.name);
  }
  EXPECT_EQ(changers, (std::set<std::string>{"write_new_file", "copy_into", "paste_files", "delete_paths",
                                             "rename_path", "create_folder", "rename_in_archive",
                                             "extract_archive", "convert_files"}));
  // A write of a whole document takes long on a share: never on the window thread.
  EXPECT_EQ(inline_commands,
            (std::set<std::string>{"open_path", "copy_files_to_clipboard", "reveal_path", "ocr_languages"}));
}

TEST(ShellServices, AnswerThroughTheDispatcherWithTheWindowPermissions) {
  TitleHost host;
  App app(app_context());
  app.attach(host);
  struct Case {
    const char* command;
    const char* window;
    Json args;
    Json answer;        // when `error` is empty
    std::string error;  // the expected error text
  };
  const Case cases[] = {
      {"plugin:app|version", "main", Json::object(), "2.1.0", ""},
      {"plugin:app|name", "venster-2", Json::object(), "Orvalde", ""},
      {"plugin:app|installer_type", "main", Json::object(), "tar.gz", ""},
      {"plugin:app|version", "hulp", Json::object(), nullptr,
       "Command plugin:app|version not allowed by ACL"},
      {"plugin:window|close", "main", Json::object(), nullptr,
       "Command plugin:window|close not allowed by ACL"},
      {"plugin:app|tauri_version", "main", Json::object(), nullptr,
       "Niet ondersteund: plugin:app|tauri_version"},
      {"plugin:window|set_title", "main", {{"value", "Inkoop · Orvalde"}}, nullptr, ""},
      {"plugin:window|set_title",
       "main",
       {{"value", "x"}, {"label", "venster-9"}},
       nullptr,
       "Venster niet gevonden"},
      {"plugin:window|set_title", "main", Json::object(), nullptr,
       "invalid args `value` for command `plugin:window|set_title`: command plugin:window|set_title missing "
       "required key value"},
      {"plugin:opener|open_url",
       "main",
       {{"url", "file:///etc/passwd"}},
       nullptr,
       "Dit adres mag niet worden geopend: file:///etc/passwd"},
      {"plugin:drag|start_drag",
       "main",
       {{"item", {"/data/a.pdf"}}, {"image", ""}, {"options", {{"mode", "copy"}}}},
       nullptr,
       "Bestanden naar een ander programma slepen kan alleen in het programmavenster, niet in de browser"},
      {"plugin:dialog|open",
       "main",
       {{"options", {{"directory", true}}}},
       nullptr,
       "Het systeemvenster om een map te kiezen is er alleen in het programmavenster, niet in de browser"},
      {"list_dir", "hulp", {{"path", "/"}}, nullptr, "Geen toegang voor dit venster"},
      {"list_dirs", "main", Json::object(), nullptr, "Command list_dirs not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + c.window);
    Answer a = call(app, c.command, c.window, c.args);
    if (c.error.empty()) {
      ASSERT_FALSE(a.is_error()) << a.error_text();
      EXPECT_EQ(a.json_value(), c.answer);
    } else {
      ASSERT_TRUE(a.is_error());
      EXPECT_EQ(a.error_text(), c.error);
    }
  }
  EXPECT_EQ(host.titles, (std::vector<std::string>{"Inkoop · Orvalde"}));
}

}  // namespace
}  // namespace od::shell
