// The archive rows through the dispatcher: a password-protected ZIP listed, then extracted first without and
// then with the password, with "extract-progress" events that end at done == total.
#include <gtest/gtest.h>

#include <optional>

#include "archives/fixtures.hpp"
#include "explorer/recording_events.hpp"
#include "shell/call_command.hpp"
#include "shell/command_table.hpp"

namespace od::shell {
namespace {

Answer call(Dispatcher& d, const std::string& name, Json args) {
  return testing::call_command(d, name, std::move(args));
}

TEST(ArchiveCommandRows, PasswordZipListedThenExtracted) {
  test::TempDir dir;
  std::string zip = dir / "geheim.zip";
  test::libzip_write(zip,
                     {{"a.txt", "A", false, ZIP_CM_DEFLATE, ZIP_EM_AES_256},
                      {"b.txt", "B", false, ZIP_CM_DEFLATE, ZIP_EM_AES_256}},
                     "sleutel");
  test::RecordingEvents events;
  CommandContext ctx;
  ctx.events = &events;
  Dispatcher d(archives_commands(), ctx);

  auto listed = call(d, "archive_entries", Json{{"path", zip}, {"password", nullptr}});
  ASSERT_FALSE(listed.is_error()) << listed.error_text();
  EXPECT_EQ(listed.json_value()["encrypted"], true);
  EXPECT_EQ(listed.json_value()["renamable"], false);

  std::string target = dir / "uit";
  std::filesystem::create_directory(target);
  auto first = call(d, "extract_archive", Json{{"path", zip}, {"options", {{"target", target}}}});
  ASSERT_TRUE(first.is_error());
  EXPECT_EQ(first.error_text(), "wachtwoord:nodig");

  auto second = call(d, "extract_archive",
                     Json{{"path", zip}, {"options", {{"target", target}, {"password", "sleutel"}}}});
  ASSERT_FALSE(second.is_error()) << second.error_text();
  EXPECT_EQ(second.json_value()["files"], 2);
  EXPECT_EQ(test::read_file(target + "/b.txt"), "B");
  auto sent = events.sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back().first, "extract-progress");
  EXPECT_EQ(sent.back().second.dump(), R"({"done":2,"total":2})");
  for (const auto& [name, payload] : sent) EXPECT_EQ(payload.dump().find("sleutel"), std::string::npos);
}

TEST(ArchiveCommandRows, ExtractWithoutTargetTouchesNothing) {
  test::TempDir dir;
  std::string zip = dir / "a.zip";
  test::write_file(zip, test::raw_zip({{"a.txt", "A"}}));
  Dispatcher d(archives_commands(), {});
  auto r = call(d, "extract_archive", Json{{"path", zip}, {"options", {{"folder", "x"}}}});
  ASSERT_TRUE(r.is_error());
  EXPECT_EQ(test::files_below(dir.path()), std::vector<std::string>{"a.zip"});
}

}  // namespace
}  // namespace od::shell
