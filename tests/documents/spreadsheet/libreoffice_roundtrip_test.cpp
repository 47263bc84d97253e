// One workbook, written here as .ods, saved by LibreOffice as xlsx, xls and ods, read back cell
// by cell: every reader must agree on every value.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "common/json.hpp"
#include "workbook_fixtures.hpp"

extern char** environ;

namespace od::documents {
namespace {

using namespace fixtures;

const char* const source_content = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" office:version="1.2">
<office:automatic-styles>
<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>
<number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text><number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/><number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text><number:minutes number:style="long"/></number:date-style>
<number:boolean-style style:name="N3"><number:boolean/></number:boolean-style>
<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>
<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>
<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>
<style:style style:name="ta1" style:family="table"><style:table-properties table:display="true"/></style:style>
<style:style style:name="ta2" style:family="table"><style:table-properties table:display="false"/></style:style>
</office:automatic-styles>
<office:body><office:spreadsheet>
<table:table table:name="Boekingen" table:style-name="ta1">
<table:table-row><table:table-cell office:value-type="string"><text:p>Omschrijving</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Bedrag</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Datum</text:p></table:table-cell><table:table-cell office:value-type="string"><text:p>Betaald</text:p></table:table-cell></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Koffie &amp; thee – café</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="12.5"/><table:table-cell table:style-name="ce1" office:value-type="date" office:date-value="2024-03-05"/><table:table-cell table:style-name="ce3" office:value-type="boolean" office:boolean-value="true"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Huur</text:p></table:table-cell><table:table-cell office:value-type="float" office:value="-1250"/><table:table-cell table:style-name="ce2" office:value-type="date" office:date-value="2024-03-05T14:30:00"/><table:table-cell table:style-name="ce3" office:value-type="boolean" office:boolean-value="false"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Deling</text:p></table:table-cell><table:table-cell table:formula="of:=1/0" office:value-type="float" office:value="0"/><table:table-cell office:value-type="float" office:value="0.1"/><table:table-cell office:value-type="float" office:value="3"/></table:table-row>
</table:table>
<table:table table:name="Verborgen" table:style-name="ta2">
<table:table-row table:number-rows-repeated="4"><table:table-cell/></table:table-row>
<table:table-row><table:table-cell table:number-columns-repeated="2"/><table:table-cell office:value-type="float" office:value="42"/></table:table-row>
</table:table>
<table:table table:name="Leeg"><table:table-row><table:table-cell/></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>)";

bool run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool have_libreoffice() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin"})
    if (std::filesystem::exists(std::filesystem::path(dir) / "soffice")) return true;
  return false;
}

TEST(LibreOfficeRoundTrip, EveryFormatReadsTheSameCells) {
  if (!have_libreoffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  TempDir dir;
  const std::string source = dir.file("bron.ods");
  write_zip(
      source,
      {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
       {"content.xml", source_content},
       {"META-INF/manifest.xml",
        R"(<?xml version="1.0" encoding="UTF-8"?><manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2"><manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"}});
  const std::string profile = "file://" + dir.file("profiel");

  struct Format {
    const char* extension;
    const char* date_time;  // ODS keeps its ISO text; the Excel formats give the serial as text
  };
  const Format formats[] = {
      {"xlsx", "2024-03-05T14:30"}, {"xls", "2024-03-05T14:30"}, {"ods", "2024-03-05T14:30:00"}};
  for (const auto& f : formats) {
    const std::string out = dir.file(std::string("uit-") + f.extension);
    ASSERT_TRUE(run({"soffice", "--headless", "--norestore", "-env:UserInstallation=" + profile,
                     "--convert-to", f.extension, "--outdir", out, source}))
        << f.extension;
    const std::string path = out + "/bron." + f.extension;
    ASSERT_TRUE(std::filesystem::exists(path)) << f.extension;

    const od::Json expected = od::Json::parse(std::string(R"([
          {"name":"Boekingen","hidden":false,"rows":[
            ["Omschrijving","Bedrag","Datum","Betaald"],
            ["Koffie & thee – café",12.5,"2024-03-05","WAAR"],
            ["Huur",-1250,")") + f.date_time + R"(","ONWAAR"],
            ["Deling","#DIV/0!",0.1,3]],"totalRows":4,"totalColumns":4},
          {"name":"Verborgen","hidden":true,"rows":[
            [null,null,null],[null,null,null],[null,null,null],[null,null,null],[null,null,42]],
            "totalRows":5,"totalColumns":3},
          {"name":"Leeg","hidden":false,"rows":[],"totalRows":0,"totalColumns":0}])");
    const od::Json actual = read_json(path);
    ASSERT_TRUE(actual.is_array()) << f.extension << ": " << actual;
    ASSERT_EQ(actual.size(), expected.size()) << f.extension;
    for (std::size_t s = 0; s < expected.size(); ++s) {
      for (const char* key : {"name", "hidden", "totalRows", "totalColumns"})
        EXPECT_EQ(actual[s][key], expected[s][key]) << f.extension << " sheet " << s << " " << key;
      const od::Json& rows = actual[s]["rows"];
      ASSERT_EQ(rows.size(), expected[s]["rows"].size()) << f.extension << " sheet " << s;
      for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), expected[s]["rows"][r].size()) << f.extension << " row " << r;
        for (std::size_t c = 0; c < rows[r].size(); ++c)  // 3 and 3.0 compare equal
          EXPECT_EQ(rows[r][c], expected[s]["rows"][r][c])
              << f.extension << " sheet " << s << " cell " << r << "," << c;
      }
    }
  }
}

}  // namespace
}  // namespace od::documents
