// Arguments a hostile or careless page can send, through the program's own command table: paths that are
// relative or hold a NUL, files that are FIFOs or devices, and names that are not UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "common/paths.hpp"
#include "common/temp_dir.hpp"
#include "explorer/status_store.hpp"
#include "shell/app.hpp"
#include "shell/command_table.hpp"

namespace od::shell {
namespace {

// One answer, or a failure after a minute instead of a test that hangs for ever.
Answer call(Dispatcher& d, const std::string& name, RequestBody body) {
  auto answer = std::make_shared<std::promise<Answer>>();
  auto future = answer->get_future();
  EXPECT_TRUE(d.invoke_handler({name, "main", std::move(body)},
                               [answer](Answer a) { answer->set_value(std::move(a)); }));
  if (future.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
    ADD_FAILURE() << name << " did not answer";
    return Answer::error("geen antwoord");
  }
  return future.get();
}

Answer call(Dispatcher& d, const std::string& name, Json args) {
  RequestBody body;
  body.json = std::move(args);
  return call(d, name, std::move(body));
}

// Arguments of the right types for a row, with `path` in every path argument.
Json arguments_for(const CommandRow& row, const std::string& path) {
  Json args = Json::object();
  for (const auto& spec : row.args) {
    switch (spec.type) {
      case ArgType::Path:
        args[spec.key] = path;
        break;
      case ArgType::PathList:
        args[spec.key] = Json::array({path});
        break;
      case ArgType::String:
        args[spec.key] = "x";
        break;
      case ArgType::StringList:
        args[spec.key] = Json::array();
        break;
      case ArgType::Bool:
        args[spec.key] = false;
        break;
      case ArgType::Integer:
      case ArgType::UInt32:
        args[spec.key] = 0;
        break;
      case ArgType::Object:
        args[spec.key] = Json::object();
        break;
      case ArgType::OptString:
      case ArgType::OptBool:
        args[spec.key] = nullptr;
        break;
    }
  }
  return args;
}

class HostileInput : public ::testing::Test {
 protected:
  HostileInput() : app_(app_context()) {
    app_.state().manage(
        std::make_shared<explorer::StatusStore>(dir_ / "statuses.json", explorer::StatusStore::Map{}));
    folders_.data = dir_.path();
    folders_.local = dir_ / "lokaal";
    CommandContext ctx;
    ctx.state = &app_.state();
    ctx.folders = &folders_;
    rows_ = command_table(app_);
    dispatcher_ = std::make_unique<Dispatcher>(rows_, ctx);
  }
  test::TempDir dir_;
  App app_;
  AppFolders folders_;
  std::vector<CommandRow> rows_;
  std::unique_ptr<Dispatcher> dispatcher_;
};

// Every command that takes a path refuses a relative one and one with a NUL before any work: "." would
// be the program's working folder, and a NUL cut the path short (create_folder then looped for ever).
TEST_F(HostileInput, EveryPathArgumentIsAbsoluteAndWithoutNul) {
  const std::string nul_text = "Ongeldig pad: een pad mag geen NUL-teken bevatten";
  int rows_with_paths = 0;
  for (const auto& row : rows_) {
    bool takes_path = false;
    for (const auto& spec : row.args)
      takes_path |= spec.type == ArgType::Path || spec.type == ArgType::PathList;
    if (!takes_path) continue;
    ++rows_with_paths;
    SCOPED_TRACE(row.name);
    EXPECT_EQ(call(*dispatcher_, row.name, arguments_for(row, ".")).error_text(), "Geen volledig pad: .");
    EXPECT_EQ(call(*dispatcher_, row.name, arguments_for(row, "rel.txt")).error_text(),
              "Geen volledig pad: rel.txt");
    EXPECT_EQ(
        call(*dispatcher_, row.name, arguments_for(row, dir_.path() + std::string("\0/x", 3))).error_text(),
        nul_text);
  }
  EXPECT_GE(rows_with_paths, 25);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));

  // Paths inside an object or a header follow the same rule.
  struct Case {
    const char* command;
    RequestBody body;
    std::string text;
  };
  auto json = [](Json j) {
    RequestBody b;
    b.json = std::move(j);
    return b;
  };
  auto bytes = [](std::string x_path) {
    RequestBody b;
    b.is_bytes = true;
    b.bytes = {'x'};
    b.headers["x-path"] = std::move(x_path);
    return b;
  };
  const std::string archive = dir_.write("a.zip", "PK\x05\x06" + std::string(18, '\0'));
  const Case cases[] = {
      {"write_new_file", bytes("rel.txt"), "Geen volledig pad: rel.txt"},
      {"write_new_file", bytes(dir_ / "a%00b.txt"), nul_text},
      {"search_files", json({{"query", {{"root", "."}, {"terms", {"x"}}, {"limit", 10u}}}}),
       "Geen volledig pad: ."},
      {"extract_archive", json({{"path", archive}, {"options", {{"target", "uit"}}}}),
       "Geen volledig pad: uit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(call(*dispatcher_, c.command, c.body).error_text(), c.text);
  }
  EXPECT_FALSE(std::filesystem::exists("rel.txt"));
  EXPECT_FALSE(std::filesystem::exists("uit"));
}

// Every reader of a user's file: a FIFO or a device is refused at once, never waited on or read to its
// end.
TEST_F(HostileInput, FifosAndDevicesAreRefusedBeforeReading) {
  auto fifo = [this](const std::string& name) {
    const std::string path = dir_ / name;
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
  };
  const std::string xlsx = fifo("pijp.xlsx"), heic = fifo("pijp.heic"), png = fifo("pijp.png"),
                    sta = fifo("pijp.sta"), docx = fifo("pijp.docx"), zip = fifo("pijp.zip"),
                    pdf = fifo("pijp.pdf");
  auto not_regular = [](const std::string& path) { return "Dit is geen gewoon bestand: " + path; };
  auto not_read = [](const std::string& path) {
    return "Kan " + path + " niet lezen: dit is geen gewoon bestand";
  };
  struct Case {
    const char* command;
    Json args;
    std::string error;  // the command's error, or the first file's error in a list of results
  } cases[] = {
      {"read_spreadsheet", {{"path", xlsx}}, "Het werkboek is niet te lezen: dit is geen gewoon bestand"},
      {"image_as_jpg", {{"path", heic}}, not_regular(heic)},
      {"image_as_jpg", {{"path", "/dev/zero"}}, not_regular("/dev/zero")},
      {"ocr_file", {{"path", png}, {"language", nullptr}, {"autoRotate", false}}, not_read(png)},
      {"ocr_file_readings", {{"path", png}, {"language", nullptr}, {"rotation", 0}}, not_read(png)},
      {"office_preview_pdf", {{"path", docx}}, not_regular(docx)},
      {"convert_files", {{"paths", {heic}}, {"target", "jpg"}}, not_read(heic)},
      {"convert_files", {{"paths", {"/dev/zero"}}, {"target", "jpg"}}, not_read("/dev/zero")},
      {"convert_files", {{"paths", {sta}}, {"target", "camt053"}}, not_read(sta)},
      {"convert_files", {{"paths", {docx}}, {"target", "pdf"}}, not_regular(docx)},
      {"archive_info", {{"path", zip}, {"password", nullptr}}, not_regular(zip)},
      {"archive_entries", {{"path", zip}, {"password", nullptr}}, not_regular(zip)},
      {"write_vat_check", {{"path", pdf}, {"json", "{}"}}, not_regular(pdf)},
      {"read_vat_check", {{"path", pdf}}, not_regular(pdf)},
      {"pdf_first_page", {{"path", pdf}, {"width", 200}}, not_regular(pdf)},
      {"pdf_first_page", {{"path", "/dev/zero"}, {"width", 200}}, not_regular("/dev/zero")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args.dump());
    Answer a = call(*dispatcher_, c.command, c.args);
    if (a.kind() == Answer::Kind::Json && a.json_value().is_array()) {
      ASSERT_EQ(a.json_value().size(), 1u);
      EXPECT_EQ(a.json_value()[0]["error"], c.error);
    } else {
      EXPECT_EQ(a.error_text(), c.error);
    }
  }
}

// A name that is not UTF-8 is listed in its text form, and that form reaches the same item again.
TEST_F(HostileInput, NamesThatAreNotUtf8CanBeOpenedRenamedAndMarked) {
  const std::string folder = dir_ / "Caf\xE9";
  std::filesystem::create_directory(folder);
  dir_.write("Caf\xE9/bon\xFF.txt", "inhoud");
  auto list = [&](const std::string& path) { return call(*dispatcher_, "list_dir", Json{{"path", path}}); };

  Answer top = list(dir_.path());
  ASSERT_FALSE(top.is_error()) << top.error_text();
  const std::string folder_text = dir_.path() + "/Caf\xEE\xBF\xA9";
  bool found = false;
  for (const auto& e : top.json_value()["entries"])
    if (e["path"] == folder_text) found = e["name"] == "Caf\xEE\xBF\xA9";
  EXPECT_TRUE(found);

  Answer inner = list(folder_text);
  ASSERT_FALSE(inner.is_error()) << inner.error_text();
  ASSERT_EQ(inner.json_value()["entries"].size(), 1u);
  const std::string file_text = inner.json_value()["entries"][0]["path"];
  EXPECT_EQ(file_text, folder_text + "/bon\xEE\xBF\xBF.txt");
  EXPECT_NO_THROW((void)Answer::json(inner.json_value()).text());

  ASSERT_FALSE(
      call(*dispatcher_, "set_status", Json{{"paths", {file_text}}, {"status", "vraag"}}).is_error());
  EXPECT_EQ(list(folder_text).json_value()["entries"][0]["status"], "vraag");

  // Renaming keeps the byte the page can only show as its escape.
  Answer renamed =
      call(*dispatcher_, "rename_path", Json{{"path", file_text}, {"newName", "bon\xEE\xBF\xBF 2.txt"}});
  ASSERT_FALSE(renamed.is_error()) << renamed.error_text();
  EXPECT_EQ(renamed.json_value(), folder_text + "/bon\xEE\xBF\xBF 2.txt");
  EXPECT_TRUE(std::filesystem::exists(folder + "/bon\xFF 2.txt"));
  EXPECT_EQ(list(folder_text).json_value()["entries"][0]["status"], "vraag");

  Answer made =
      call(*dispatcher_, "create_folder", Json{{"parent", folder_text}, {"name", "Sub\xEE\xBE\x80"}});
  ASSERT_FALSE(made.is_error()) << made.error_text();
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/Sub\x80"));

  Answer converted = call(*dispatcher_, "convert_files",
                          Json{{"paths", {folder_text + "/bon\xEE\xBF\xBF 2.txt"}}, {"target", "camt053"}});
  ASSERT_FALSE(converted.is_error());
  EXPECT_EQ(converted.json_value()[0]["source"], folder_text + "/bon\xEE\xBF\xBF 2.txt");
}

}  // namespace
}  // namespace od::shell
