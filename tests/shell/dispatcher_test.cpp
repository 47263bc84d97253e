#include "shell/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

namespace od::shell {
namespace {

// A table with the argument shapes the program's commands use; the handler counts the work started.
struct Fixture {
  std::atomic<int> started{0};
  std::vector<CommandRow> rows() {
    auto h = [this](const CommandContext&, const Args&) {
      ++started;
      return Answer::null();
    };
    return {
        {"open_path", Kind::Inline, {{"path", ArgType::String}}, h},
        {"ocr_file_readings",
         Kind::Blocking,
         {{"path", ArgType::String}, {"language", ArgType::OptString}, {"rotation", ArgType::Integer}},
         h},
        {"copy_into",
         Kind::Blocking,
         {{"paths", ArgType::StringList}, {"destination", ArgType::String}, {"moving", ArgType::Bool}},
         h},
        {"set_status", Kind::Task, {{"paths", ArgType::StringList}, {"status", ArgType::OptString}}, h},
        {"new_window", Kind::Task, {{"location", ArgType::OptString}}, h},
        {"extract_archive", Kind::Blocking, {{"path", ArgType::String}, {"options", ArgType::Object}}, h},
        {"write_new_file", Kind::Inline, {}, h, {.raw_body = true}},
        {"plugin:window|set_title", Kind::Inline, {{"value", ArgType::String}}, h},
    };
  }
};

RequestBody json_body(const char* text) {
  RequestBody b;
  b.json = Json::parse(text);
  return b;
}

// Runs one request to its single answer.
Answer call(Dispatcher& d, const std::string& name, RequestBody body, bool* found = nullptr,
            const std::string& window = "main") {
  std::mutex m;
  std::condition_variable cv;
  std::optional<Answer> answer;
  bool taken = d.invoke_handler({name, window, std::move(body)}, [&](Answer a) {
    std::lock_guard lock(m);
    answer = std::move(a);
    cv.notify_one();
  });
  if (found) *found = taken;
  if (!taken) return Answer::error(not_found_text(name));
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return answer.has_value(); });
  return *answer;
}

TEST(Dispatcher, AnswersTheExactTexts) {
  Fixture f;
  Dispatcher d(f.rows(), {});
  RequestBody bytes;
  bytes.is_bytes = true;
  bytes.bytes = {'{', '}'};
  struct Case {
    const char* command;
    RequestBody body;
    const char* expected;  // nullptr: success
  };
  const Case cases[] = {
      {"list_dirs", json_body("{}"), "Command list_dirs not found"},
      {"Open_path", json_body("{}"), "Command Open_path not found"},
      {"open_path", json_body("{}"),
       "invalid args `path` for command `open_path`: command open_path missing required key path"},
      {"open_path", bytes,
       "invalid args `path` for command `open_path`: command open_path expected a value for key path but the "
       "IPC "
       "call used a bytes payload"},
      {"open_path", json_body(R"({"path":null})"),
       "invalid args `path` for command `open_path`: invalid type: null, expected a string"},
      {"ocr_file_readings", json_body(R"({"path":"a","language":null,"rotation":90.5})"),
       "invalid args `rotation` for command `ocr_file_readings`: invalid type: floating point `90.5`, "
       "expected an "
       "integer"},
      {"ocr_file_readings", json_body(R"({"path":"a","language":null,"rotation":90.0})"),
       "invalid args `rotation` for command `ocr_file_readings`: invalid type: floating point `90.0`, "
       "expected an "
       "integer"},
      {"ocr_file_readings", json_body(R"({"path":"a","language":null,"rotation":"90"})"),
       "invalid args `rotation` for command `ocr_file_readings`: invalid type: string \"90\", expected an "
       "integer"},
      {"copy_into", json_body(R"({"destination":5})"),
       "invalid args `paths` for command `copy_into`: command copy_into missing required key paths"},
      {"copy_into", json_body(R"({"paths":["a",1],"destination":"d","moving":false})"),
       "invalid args `paths` for command `copy_into`: invalid type: integer `1`, expected a string"},
      {"copy_into", json_body(R"({"paths":["a"],"destination":"d","moving":"ja"})"),
       "invalid args `moving` for command `copy_into`: invalid type: string \"ja\", expected a boolean"},
      {"extract_archive", json_body(R"({"path":"a","options":[]})"),
       "invalid args `options` for command `extract_archive`: invalid type: sequence, expected a map"},
      {"set_status", json_body(R"({"paths":["a"]})"), nullptr},
      {"new_window", json_body(R"({"location":null})"), nullptr},
      {"new_window", json_body("{}"), nullptr},
      {"ocr_file_readings", json_body(R"({"path":"a","rotation":90,"extra":true})"), nullptr},
      {"write_new_file", bytes, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const int before = f.started;
    Answer a = call(d, c.command, c.body);
    if (c.expected) {
      ASSERT_TRUE(a.is_error());
      EXPECT_EQ(a.error_text(), c.expected);
      EXPECT_EQ(f.started, before) << "work started despite a bad argument";
    } else {
      EXPECT_FALSE(a.is_error()) << a.error_text();
      EXPECT_EQ(f.started, before + 1);
    }
  }
}

TEST(Dispatcher, ChecksTheCallingWindowBeforeTheName) {
  Fixture f;
  Dispatcher d(f.rows(), {});
  struct Case {
    const char* command;
    const char* window;
    const char* expected;  // nullptr: success
  };
  const Case cases[] = {
      {"open_path", "venster-3", nullptr},
      {"open_path", "hulp", "Geen toegang voor dit venster"},
      {"list_dirs", "venster", "Geen toegang voor dit venster"},
      {"list_dirs", "main", "Command list_dirs not found"},
      {"plugin:window|set_title", "venster-12", nullptr},
      {"plugin:window|set_title", "venster", "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:window|close", "main", "Command plugin:window|close not allowed by ACL"},
      {"plugin:app|tauri_version", "main", "Niet ondersteund: plugin:app|tauri_version"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " from " + c.window);
    const int before = f.started;
    Answer a = call(d, c.command, json_body(R"({"path":"a","value":"Titel"})"), nullptr, c.window);
    if (c.expected) {
      ASSERT_TRUE(a.is_error());
      EXPECT_EQ(a.error_text(), c.expected);
      EXPECT_EQ(f.started, before);
    } else {
      EXPECT_FALSE(a.is_error()) << a.error_text();
      EXPECT_EQ(f.started, before + 1);
    }
  }
}

TEST(Dispatcher, EmptiesTheSearchCacheAfterDecodingAndBeforeTheWork) {
  std::atomic<int> emptied{0};
  std::atomic<int> emptied_when_started{-1};
  auto work = [&](Answer answer) {
    return [&, answer](const CommandContext&, const Args&) {
      emptied_when_started = emptied.load();
      return answer;
    };
  };
  std::vector<CommandRow> rows = {
      {"create_folder",
       Kind::Task,
       {{"parent", ArgType::String}},
       work(Answer::null()),
       {.changes_files = true}},
      {"delete_paths", Kind::Inline, {}, work(Answer::error("mislukt")), {.changes_files = true}},
      {"list_dir", Kind::Task, {{"path", ArgType::String}}, work(Answer::null())},
  };
  Dispatcher d(rows, {}, [&] { ++emptied; });
  struct Case {
    const char* command;
    const char* args;
    int emptied;
    int emptied_when_started;  // -1: the work did not start
  };
  const Case cases[] = {
      {"create_folder", R"({"parent":"/a"})", 1, 1},
      {"create_folder", R"({"parent":5})", 0, -1},  // refused before anything changes
      {"delete_paths", "{}", 1, 1},                 // also when the work then fails
      {"list_dir", R"({"path":"/a"})", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    emptied = 0;
    emptied_when_started = -1;
    call(d, c.command, json_body(c.args));
    EXPECT_EQ(emptied, c.emptied);
    EXPECT_EQ(emptied_when_started, c.emptied_when_started);
  }
}

TEST(Dispatcher, EveryConcurrentRequestIsAnsweredExactlyOnce) {
  Fixture f;
  Dispatcher d(f.rows(), {});
  std::atomic<int> answers{0}, twice{0};
  constexpr int n = 100;
  std::vector<std::shared_ptr<std::atomic<int>>> seen;
  for (int i = 0; i < n; ++i) seen.push_back(std::make_shared<std::atomic<int>>(0));
  for (int i = 0; i < n; ++i)
    d.invoke_handler({"ocr_file_readings", "main", json_body(R"({"path":"a","rotation":1.5})")},
                     [&, s = seen[i]](Answer) {
                       if (++*s > 1) ++twice;
                       ++answers;
                     });
  for (int i = 0; i < 500 && answers < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(answers, n);
  EXPECT_EQ(twice, 0);
  EXPECT_EQ(f.started, 0);
}

TEST(Dispatcher, AThrowingCommandStillAnswersOnce) {
  std::vector<CommandRow> rows = {{"boom", Kind::Task, {}, [](const CommandContext&, const Args&) -> Answer {
                                     throw std::runtime_error("x");
                                   }}};
  Dispatcher d(rows, {});
  Answer a = call(d, "boom", json_body("{}"));
  ASSERT_TRUE(a.is_error());
  EXPECT_EQ(a.error_text(), "Interne fout: x");
}

// Path arguments are checked once, here: the handler sees only absolute native paths.
TEST(Dispatcher, PathArgumentsAreCheckedAndMadeNative) {
  std::vector<std::string> seen;
  auto record = [&seen](const CommandContext&, const Args& a) {
    if (a.body().json.contains("path")) seen.push_back(a.str("path"));
    if (a.body().json.contains("paths"))
      for (const auto& p : a.strings("paths")) seen.push_back(p);
    return Answer::null();
  };
  std::vector<CommandRow> rows = {{"list_dir", Kind::Task, {{"path", ArgType::Path}}, record},
                                  {"delete_paths", Kind::Task, {{"paths", ArgType::PathList}}, record}};
  Dispatcher d(rows, {});
  const std::string nul_text = "Ongeldig pad: een pad mag geen NUL-teken bevatten";
  struct Case {
    const char* command;
    Json args;
    std::optional<std::string> error;
    std::vector<std::string> native;
  } cases[] = {
      {"list_dir", {{"path", "."}}, "Geen volledig pad: .", {}},
      {"list_dir", {{"path", "rel.txt"}}, "Geen volledig pad: rel.txt", {}},
      {"list_dir", {{"path", ""}}, "Er is geen pad opgegeven", {}},
      {"list_dir", {{"path", std::string("/tmp\0/x", 7)}}, nul_text, {}},
      {"list_dir",
       {{"path", 5}},
       "invalid args `path` for command `list_dir`: invalid type: integer `5`, expected a string",
       {}},
      {"list_dir", {{"path", "/tmp/caf\xEE\xBF\xA9"}}, std::nullopt, {"/tmp/caf\xE9"}},
      {"delete_paths", {{"paths", {"/a", std::string("/b\0", 3)}}}, nul_text, {}},
      {"delete_paths", {{"paths", {"/a", "b"}}}, "Geen volledig pad: b", {}},
      {"delete_paths", {{"paths", {"/a", "/b/\xEE\xBE\x80"}}}, std::nullopt, {"/a", "/b/\x80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    seen.clear();
    RequestBody body;
    body.json = c.args;
    Answer a = call(d, c.command, body);
    EXPECT_EQ(a.is_error(), c.error.has_value());
    if (c.error) {
      EXPECT_EQ(a.error_text(), *c.error);
    }
    EXPECT_EQ(seen, c.native);
  }
}

// Whatever a command throws, and whatever fails on the way out, the page gets one answer.
TEST(Dispatcher, FailuresInsideAndAfterACommandAreAnswered) {
  struct Case {
    const char* name;
    std::function<Answer()> run;
    bool respond_throws;
    const char* text;
  } cases[] = {
      {"out of memory", []() -> Answer { throw std::bad_alloc(); }, false,
       "Onvoldoende geheugen voor deze opdracht"},
      {"length error", []() -> Answer { throw std::length_error("te lang"); }, false,
       "Interne fout: te lang"},
      {"not an exception", []() -> Answer { throw 42; }, false, "Interne fout"},
      {"the transport fails to send", []() { return Answer::null(); }, true, "Interne fout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<CommandRow> rows = {
        {"x", Kind::Blocking, {}, [run = c.run](const CommandContext&, const Args&) { return run(); }}};
    Dispatcher d(
        rows, {}, [] {}, 1, 1);
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> answers;
    bool first = true;
    d.invoke_handler({"x", "main", json_body("{}")}, [&](Answer a) {
      std::lock_guard lock(m);
      if (c.respond_throws && std::exchange(first, false)) throw std::runtime_error("send failed");
      answers.push_back(a.is_error() ? a.error_text() : "ok");
      cv.notify_one();
    });
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{c.text});
    lock.unlock();
    // The same pool still serves the next request.
    EXPECT_EQ(call(d, "x", json_body("{}")).is_error(), std::string(c.name) != "the transport fails to send");
  }
}

TEST(Answer, TextNeverThrowsOnBytesThatAreNotUtf8) {
  EXPECT_EQ(Answer::error("Kan /x/caf\xE9 niet lezen").text(), "\"Kan /x/caf\xEF\xBF\xBD niet lezen\"");
  EXPECT_EQ(Answer::json(Json{{"p", "\xFF"}}).text(), "{\"p\":\"\xEF\xBF\xBD\"}");
}

TEST(Answer, KeepsKeyOrder) {
  Json listing;
  listing["path"] = "/x";
  listing["entries"] = Json::array();
  EXPECT_EQ(Answer::json(listing).text(), R"({"path":"/x","entries":[]})");
  EXPECT_EQ(Answer::error("Map niet gevonden: /x").text(), R"("Map niet gevonden: /x")");
  EXPECT_EQ(Answer::null().text(), "null");
}

}  // namespace
}  // namespace od::shell
