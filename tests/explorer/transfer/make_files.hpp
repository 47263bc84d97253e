// Fills a test folder in one go: a name ending in "/" is a folder, anything else a file with that content;
// missing parents are made.
#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "explorer/file_ops/temp_dir.hpp"

namespace od::test {

inline void make_files(const TempDir& dir, std::initializer_list<std::pair<std::string, std::string>> items) {
  for (const auto& [name, content] : items) {
    std::filesystem::path p = dir / name;
    if (name.ends_with('/')) {
      std::filesystem::create_directories(p);
      continue;
    }
    std::filesystem::create_directories(p.parent_path());
    dir.write(name, content);
  }
}

}  // namespace od::test
