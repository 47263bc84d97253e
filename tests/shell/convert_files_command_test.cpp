// The conversion command as wired: bank statements reach the bookkeeping formats' conversion.
#include <gtest/gtest.h>

#include "common/temp_dir.hpp"
#include "shell/call_command.hpp"
#include "shell/command_table.hpp"

namespace od::shell {
namespace {

Answer convert(Dispatcher& d, const std::vector<std::string>& paths, const std::string& target) {
  return testing::call_command(d, "convert_files", Json{{"paths", paths}, {"target", target}});
}

TEST(ConvertFilesCommand, BankStatementsBothWays) {
  test::TempDir dir;
  dir.write("afschrift.sta",
            ":20:STMT001\r\n:25:NL91ABNA0417164300\r\n:28C:1/1\r\n:60F:C240301EUR1000,00\r\n"
            ":61:2403010301D25,50NTRFNONREF\r\n:86:Factuur 123 Leverancier BV\r\n"
            ":61:2403020302C100,NTRFNONREF\r\n:86:Betaling klant\r\n:62F:C240302EUR1074,50\r\n-\r\n");
  Dispatcher d(documents_commands(), {}, [] {});
  Answer camt = convert(d, {dir / "afschrift.sta"}, "camt053");
  ASSERT_FALSE(camt.is_error()) << camt.error_text();
  const Json& first = camt.json_value()[0];
  ASSERT_TRUE(first["created"].is_string()) << first.dump();
  EXPECT_EQ(first["created"], dir / "afschrift.xml");
  std::string xml = test::read_file(dir / "afschrift.xml");
  EXPECT_NE(xml.find("camt.053"), std::string::npos);
  EXPECT_NE(xml.find("25.50"), std::string::npos);
  EXPECT_NE(xml.find("NL91ABNA0417164300"), std::string::npos);

  Answer back = convert(d, {dir / "afschrift.xml", dir / "afschrift.sta"}, "mt940");
  ASSERT_FALSE(back.is_error()) << back.error_text();
  EXPECT_EQ(back.json_value()[0]["created"], dir / "afschrift (2).sta");
  std::string mt940 = test::read_file(dir / "afschrift (2).sta");
  EXPECT_NE(mt940.find("D25,5"), std::string::npos) << mt940;
  EXPECT_NE(mt940.find("C100,"), std::string::npos) << mt940;
  // An MT940 file offered for MT940 is refused with the bank conversion's own text; nothing is written.
  const Json& refused = back.json_value()[1];
  EXPECT_TRUE(refused["created"].is_null());
  EXPECT_TRUE(refused["error"].is_string());
  EXPECT_EQ(refused["warnings"], Json::array());
}

}  // namespace
}  // namespace od::shell
