// The OCR rows through the dispatcher: argument decoding before any work, the raw body, the languages.
#include <gtest/gtest.h>

#include "shell/call_command.hpp"
#include "shell/command_table.hpp"

namespace od::shell {
namespace {

using testing::call_command;

// No such file exists, so a call whose arguments pass gets as far as opening it and fails with a
// fixed text. That makes the read error proof of accepted arguments, without an image or a
// recognition run.
const std::string kMissing = "/nonexistent-od-ocr/bon.png";
const std::string kNotRead = "Kan " + kMissing + " niet lezen: No such file or directory (os error 2)";

TEST(OcrCommandRows, ArgumentsAreCheckedBeforeAnyWork) {
  struct Case {
    const char* command;
    Json args;
    std::string error;  // the read error means the arguments passed and the file was tried
  };
  // The language and autoRotate may be absent or null, while rotation must be a whole number that
  // fits u32: 4294967295, the largest, reaches the file, and 4294967296, one more, is refused by
  // its value. A negative number fails the same way, but 1.5 and null fail by type.
  const Case cases[] = {
      {"ocr_file", {{"path", kMissing}}, kNotRead},
      {"ocr_file", {{"path", kMissing}, {"language", nullptr}, {"autoRotate", nullptr}}, kNotRead},
      {"ocr_file", {{"path", kMissing}, {"language", ""}, {"autoRotate", true}}, kNotRead},
      {"ocr_file",
       {{"path", kMissing}, {"autoRotate", "yes"}},
       "invalid args `autoRotate` for command `ocr_file`: invalid type: string \"yes\", expected a boolean "
       "or null"},
      {"ocr_file",
       {{"language", "nl"}},
       "invalid args `path` for command `ocr_file`: command ocr_file missing required key path"},
      {"ocr_rotation", {{"path", kMissing}}, kNotRead},
      {"ocr_rotation", Json::object(),
       "invalid args `path` for command `ocr_rotation`: command ocr_rotation missing required key path"},
      {"ocr_file_readings", {{"path", kMissing}, {"rotation", 90}}, kNotRead},
      {"ocr_file_readings", {{"path", kMissing}, {"rotation", 4294967295u}}, kNotRead},
      {"ocr_file_readings",
       {{"path", kMissing}, {"rotation", -1}},
       "invalid args `rotation` for command `ocr_file_readings`: invalid value: integer `-1`, expected u32"},
      {"ocr_file_readings",
       {{"path", kMissing}, {"rotation", 1.5}},
       "invalid args `rotation` for command `ocr_file_readings`: invalid type: floating point `1.5`, "
       "expected u32"},
      {"ocr_file_readings",
       {{"path", kMissing}, {"rotation", 4294967296ll}},
       "invalid args `rotation` for command `ocr_file_readings`: invalid value: integer `4294967296`, "
       "expected u32"},
      {"ocr_file_readings",
       {{"path", kMissing}, {"rotation", nullptr}},
       "invalid args `rotation` for command `ocr_file_readings`: invalid type: null, expected u32"},
  };
  Dispatcher d(documents_commands(), {});
  for (const auto& c : cases) {
    Answer a = call_command(d, c.command, c.args);
    // Rows that pass decoding fail too, at the read, so an answer without an error is wrong in
    // each case; the arguments are printed to tell the rows apart.
    ASSERT_TRUE(a.is_error()) << c.args.dump();
    EXPECT_EQ(a.error_text(), c.error) << c.args.dump();
  }
}

// The same command gets two bodies: JSON is refused for its kind, while raw bytes pass that check
// and fail later, because "hello" is no image format.
TEST(OcrCommandRows, OcrImageTakesRawBytesOnly) {
  Dispatcher d(documents_commands(), {});
  Answer json = call_command(d, "ocr_image", Json{{"bytes", "abc"}});
  ASSERT_TRUE(json.is_error());
  EXPECT_EQ(json.error_text(), "Verwacht binaire afbeeldingsdata");

  RequestBody body;
  body.is_bytes = true;
  body.bytes = {'h', 'e', 'l', 'l', 'o'};
  // The body is all image data, so the language travels in a header.
  body.headers["x-language"] = "nl";
  Answer bytes = call_command(d, "ocr_image", std::move(body));
  ASSERT_TRUE(bytes.is_error());
  EXPECT_EQ(bytes.error_text(), "Dit afbeeldingsformaat kan niet worden gelezen");
}

TEST(OcrCommandRows, LanguagesAreAListOfTags) {
  Dispatcher d(documents_commands(), {});
  Answer a = call_command(d, "ocr_languages", Json::object());
  ASSERT_FALSE(a.is_error()) << a.error_text();
  ASSERT_TRUE(a.json_value().is_array());
  // An empty list passes, so the test asks nothing about which languages are present.
  for (const auto& tag : a.json_value()) EXPECT_TRUE(tag.is_string());
}

}  // namespace
}  // namespace od::shell
