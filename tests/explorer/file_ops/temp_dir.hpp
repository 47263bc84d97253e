// A temporary folder for one test, removed afterwards.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace od::test {

// Pass it by reference: each object removes the folder when it goes, so a copy would take it away
// early.
class TempDir {
 public:
  TempDir() {
    // An array, not a pointer to a literal, because mkdtemp writes the final name into it.
    char tmpl[] = "/tmp/od-test-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& content) const {
    // The stream closes at the end of this statement, so the next line can read the content.
    // Parent folders are not created.
    std::ofstream(path_ + "/" + name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    // A missing file reads as "", so use exists to tell it from an empty one.
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as existing.
    return ::lstat((path_ + "/" + name).c_str(), &st) == 0;
  }

 private:
  std::string path_;
};

}  // namespace od::test
