// The interface's copy of the command table matches the table, and each argument type is written as the
// dispatcher decodes it.
#include "shell/command_contract.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "shell/app.hpp"
#include "shell/command_table.hpp"

namespace od::shell {
namespace {

Answer none(const CommandContext&, const Args&) { return Answer::null(); }

TEST(CommandContract, WritesEachArgumentAsTheDispatcherDecodesIt) {
  const std::vector<CommandRow> rows = {
      {"list_drives", Kind::Task, {}, none},
      {"ocr_image", Kind::Blocking, {}, none, {.raw_body = true}},
      {"every_kind",
       Kind::Task,
       {{"a", ArgType::String},
        {"b", ArgType::OptString},
        {"c", ArgType::StringList},
        {"d", ArgType::Bool},
        {"e", ArgType::OptBool},
        {"f", ArgType::Integer},
        {"g", ArgType::UInt32},
        {"h", ArgType::Object},
        {"i", ArgType::Record},
        {"j", ArgType::Path},
        {"k", ArgType::PathList}},
       none},
      {"plugin:app|version", Kind::Inline, {}, none},
  };
  const std::string text = interface_command_table(rows);
  const std::string expected =
      "export interface CommandArgs {\n"
      "  list_drives: NoArgs;\n"
      "  ocr_image: RawBody;\n"
      "  every_kind: { a: string; b?: string | null; c: string[]; d: boolean; e?: boolean | null; f: number; "
      "g: number; h: object; i: object; j: string; k: string[] };\n"
      "  'plugin:app|version': NoArgs;\n"
      "}\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
}

// `make commands` sets OD_WRITE_COMMANDS to write the file instead.
TEST(CommandContract, TheInterfaceHasTheTableAsItIs) {
  App app(app_context());
  const std::string made = interface_command_table(command_table(app));
  const std::string path = std::string(OD_SOURCE_DIR) + "/" + kInterfaceCommandTable;
  if (std::getenv("OD_WRITE_COMMANDS")) {
    std::ofstream(path, std::ios::binary) << made;
    GTEST_SKIP() << "written: " << kInterfaceCommandTable;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(stored.str(), made) << kInterfaceCommandTable
                                << " differs from the command table: run `make commands` and commit it";
}

}  // namespace
}  // namespace od::shell
