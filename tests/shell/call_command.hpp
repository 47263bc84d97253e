// Runs one command through a dispatcher and waits for its single answer.
#pragma once
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "shell/dispatcher.hpp"

namespace od::shell::testing {

inline Answer call_command(Dispatcher& d, const std::string& name, RequestBody body) {
  std::mutex m;
  std::condition_variable cv;
  std::optional<Answer> answer;
  EXPECT_TRUE(d.invoke_handler({name, "main", std::move(body)}, [&](Answer a) {
    std::lock_guard lock(m);
    answer = std::move(a);
    cv.notify_one();
  }));
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return answer.has_value(); });
  return *answer;
}

inline Answer call_command(Dispatcher& d, const std::string& name, Json args) {
  RequestBody body;
  body.json = std::move(args);
  return call_command(d, name, std::move(body));
}

}  // namespace od::shell::testing
