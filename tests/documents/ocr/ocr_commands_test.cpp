#include "documents/ocr/ocr_commands.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>

#include "documents/ocr/fake_ocr.hpp"
#include "documents/ocr/tesseract_platform.hpp"
#include "documents/temp_folder.hpp"

namespace od::documents::ocr {
namespace {

using documents::testing::TempFolder;
using documents::testing::write_file;
using testing::FakePlatform;
using testing::Render;
using testing::words_scoring;

TEST(LanguageHeader, OnlyVisibleAsciiCounts) {
  struct Case {
    std::optional<std::string> header;
    std::optional<std::string> tag;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", ""},  // an empty tag is passed on and fails later; it never falls back to the user's languages
      {"en-US", "en-US"},
      {"nl\tNL", "nl\tNL"},
      {"\xC3\xA9", std::nullopt},
      {std::string("n\0l", 3), std::nullopt},
      {"nl\x7F", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(language_from_header(c.header), c.tag) << c.header.value_or("(absent)");
}

TEST(OcrImage, TheHeaderTagReachesTheEngine) {
  struct Case {
    std::optional<std::string> header;
    std::optional<std::string> tag;
    bool ok;
  };
  const Case cases[] = {{std::nullopt, std::nullopt, true},
                        {"", "", false},
                        {"en-US", "en-US", true},
                        {"\xC3\xA9", std::nullopt, true}};
  for (const auto& c : cases) {
    FakePlatform platform(100, 100);
    auto reading = recognize_image(platform, {1}, language_from_header(c.header), false);
    EXPECT_EQ(bool(reading), c.ok);
    ASSERT_TRUE(platform.state->engine_language.has_value());
    EXPECT_EQ(*platform.state->engine_language, c.tag);
  }
}

TEST(OcrFile, AFileThatCannotBeReadNamesThePathAndTheSystemError) {
  TempFolder dir;
  FakePlatform platform(100, 100);
  std::string missing = dir / "geen bon.png";
  auto reading = ocr_file(platform, missing, std::nullopt, false);
  ASSERT_FALSE(reading);
  EXPECT_EQ(reading.error(), "Kan " + missing + " niet lezen: No such file or directory (os error 2)");
  auto folder = ocr_file_readings(platform, dir.path(), std::nullopt, 0);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Kan " + dir.path() + " niet lezen: Is a directory (os error 21)");
  EXPECT_EQ(platform.state->reads.load(), 0);
}

TEST(OcrRotation, AFileIsSearchedOncePerVersion) {
  TempFolder dir;
  const std::string scan = dir / "bon.png";
  write_file(scan, "x");
  FakePlatform platform(3000, 2000);
  platform.state->script = [](const Render& r) {
    return Recognition{words_scoring(r.quarter_turns == 3 ? 300 : 0)};
  };
  auto reads = [&] { return platform.state->reads.exchange(0); };

  auto rotation = ocr_rotation(platform, scan);
  ASSERT_TRUE(rotation) << rotation.error();
  EXPECT_EQ(*rotation, 270u);
  EXPECT_EQ(reads(), 4);  // the search alone
  auto reading = ocr_file(platform, scan, std::nullopt, true);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(reading->rotation, 270u);
  EXPECT_EQ(reads(), 1);  // the main reading, turned as found before
  EXPECT_EQ(ocr_rotation(platform, scan).value(), 270u);
  EXPECT_EQ(reads(), 0);

  // Without the search the reading is not turned, whatever is known.
  EXPECT_EQ(ocr_file(platform, scan, std::nullopt, false).value().rotation, 0u);
  EXPECT_EQ(reads(), 1);

  // A new version of the file is searched again; the reading's search serves the next thumbnail.
  write_file(scan, "xy");
  platform.state->script = [](const Render& r) {
    return Recognition{words_scoring(r.quarter_turns == 2 ? 300 : 0)};
  };
  EXPECT_EQ(ocr_file(platform, scan, std::nullopt, true).value().rotation, 180u);
  EXPECT_EQ(reads(), 5);
  EXPECT_EQ(ocr_rotation(platform, scan).value(), 180u);
  EXPECT_EQ(reads(), 0);
}

TEST(OcrRotation, AReadingWaitsForTheSearchUnderWay) {
  TempFolder dir;
  const std::string scan = dir / "bon.png";
  write_file(scan, "x");
  FakePlatform platform(3000, 2000);
  std::promise<void> searching, go_on;
  std::shared_future<void> released = go_on.get_future().share();
  std::atomic<bool> first{true};
  platform.state->script = [&](const Render& r) {
    if (first.exchange(false)) {
      searching.set_value();
      released.wait();
    }
    return Recognition{words_scoring(r.quarter_turns == 3 ? 300 : 0)};
  };
  auto search = std::async(std::launch::async, [&] { return ocr_rotation(platform, scan); });
  searching.get_future().wait();
  auto reading = std::async(std::launch::async, [&] { return ocr_file(platform, scan, std::nullopt, true); });
  // A reading that searched for itself would be done by now, without the search's answer.
  EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  go_on.set_value();
  EXPECT_EQ(search.get().value(), 270u);
  auto read = reading.get();
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->rotation, 270u);
  EXPECT_EQ(platform.state->reads.load(), 5);  // the search's four turns and the main reading
}

TEST(OcrRotation, FailuresAreNotKept) {
  TempFolder dir;
  const std::string scan = dir / "bon.png";
  write_file(scan, "x");
  FakePlatform platform(3000, 2000);
  platform.state->fail_read = 1;
  auto failed = ocr_rotation(platform, scan);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "Tekstherkenning mislukt: leesfout");
  platform.state->fail_read = -1;
  platform.state->script = [](const Render& r) {
    return Recognition{words_scoring(r.quarter_turns == 1 ? 300 : 0)};
  };
  EXPECT_EQ(ocr_rotation(platform, scan).value(), 90u);

  auto missing = ocr_rotation(platform, dir / "weg.png");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(),
            "Kan " + (dir / "weg.png") + " niet lezen: No such file or directory (os error 2)");
}

TEST(OcrFileReadings, VariantsByTheLongestSide) {
  struct Case {
    std::uint32_t longest;
    std::uint32_t rotation;
    std::vector<Render> renders;
  };
  const Case cases[] = {
      {2300, 90, {{2000, 1}, {1600, 1}, {2300, 1}}},
      {2200, 180, {{1600, 2}, {2200, 2}}},
      {1700, 270, {{1700, 3}}},
      {1700, 45, {{1700, 0}}},  // not a quarter turn: read unturned, reported as asked
  };
  TempFolder dir;
  write_file(dir / "scan.png", "x");
  for (const auto& c : cases) {
    FakePlatform platform(c.longest / 2, c.longest);
    auto readings = ocr_file_readings(platform, dir / "scan.png", std::nullopt, c.rotation);
    ASSERT_TRUE(readings) << readings.error();
    EXPECT_EQ(platform.state->renders, c.renders) << c.longest;
    ASSERT_EQ(readings->size(), c.renders.size());
    for (const auto& r : *readings) EXPECT_EQ(r.rotation, c.rotation);
  }
}

TEST(OcrFileReadings, AFailureDropsTheReadingsAlreadyMade) {
  TempFolder dir;
  write_file(dir / "scan.png", "x");
  FakePlatform platform(3000, 2000);
  platform.state->fail_read = 2;
  auto readings = ocr_file_readings(platform, dir / "scan.png", "nl", 0);
  ASSERT_FALSE(readings);
  EXPECT_EQ(readings.error(), "Tekstherkenning mislukt: leesfout");
}

TEST(Languages, TagsSelectOnlyInstalledModels) {
  const std::vector<std::string> installed = {"nld", "eng"};
  struct Case {
    const char* tag;
    const char* model;  // "" for none
  };
  const Case cases[] = {
      {"nl", "nld"}, {"NL-nl", "nld"}, {"en-US", "eng"}, {"en", "eng"},        {"en_GB", "eng"},
      {"de-DE", ""}, {"", ""},         {"xx", ""},       {"../../x/evil", ""}, {"nld", ""},
  };
  for (const auto& c : cases) {
    auto found = model_for_tag(c.tag, installed);
    EXPECT_EQ(found ? std::string(found->model) : std::string(), c.model) << c.tag;
  }
}

TEST(Languages, ListedFromTheModelFolderWithoutTheHelperModels) {
  TempFolder dir;
  TesseractPlatform empty(dir.path(), {"nl"});
  EXPECT_TRUE(empty.available_languages().empty());
  TesseractPlatform missing(dir / "weg", {"nl"});
  EXPECT_TRUE(missing.available_languages().empty());

  for (const char* name : {"osd", "equ", "eng", "nld", "qqq"})
    write_file(dir / (std::string(name) + ".traineddata"), "");
  TesseractPlatform some(dir.path(), {"nl"});
  EXPECT_EQ(some.available_languages(), (std::vector<std::string>{"nl", "en-US"}));
}

TEST(Languages, TheUsersLanguagesComeFromTheLocale) {
  struct Case {
    const char* language;
    const char* lc_all;
    const char* lang;
    std::vector<std::string> tags;
  };
  const Case cases[] = {
      {nullptr, nullptr, "nl_NL.UTF-8", {"nl-NL"}},
      {"fy:nl_BE", nullptr, "en_US.UTF-8", {"fy", "nl-BE", "en-US"}},
      {nullptr, "C.UTF-8", "nl_NL.UTF-8", {}},  // LC_ALL wins and names no language
      {nullptr, nullptr, "POSIX", {}},
  };
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved;
  for (const char* n : names)
    saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
  for (const auto& c : cases) {
    auto set = [](const char* name, const char* value) {
      value ? ::setenv(name, value, 1) : ::unsetenv(name);
    };
    set("LANGUAGE", c.language);
    set("LC_ALL", c.lc_all);
    set("LC_MESSAGES", nullptr);
    set("LANG", c.lang);
    EXPECT_EQ(profile_language_tags(), c.tags) << c.lang;
  }
  for (std::size_t i = 0; i < saved.size(); ++i)
    saved[i] ? ::setenv(names[i], saved[i]->c_str(), 1) : ::unsetenv(names[i]);
}

}  // namespace
}  // namespace od::documents::ocr
