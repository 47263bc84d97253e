/*
 * Runs replace_file on real files and then compares content, metadata and the folder listing,
 * which would show a temporary file left behind. The fixture gives each test its own folder with
 * bon.jpg holding "oud". The returned error converts to false on success, hence ASSERT_FALSE
 * around calls that must work. Tests that need extended attributes or the immutable flag skip
 * themselves where the system refuses them.
 */
#include "platform/replace_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace od::platform {
namespace {

namespace fs = std::filesystem;

class ReplaceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "od-replace-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer.
    dir_ = ::mkdtemp(pattern.data());
    path_ = dir_ + "/bon.jpg";
    write(path_, "oud");
  }
  void TearDown() override {
    // UnwritableFolder makes the folder immutable, and remove_all cannot delete its content until
    // the flag is cleared. Doing it here covers a test that stopped at a failed assertion too.
    std::system(("chattr -i '" + dir_ + "' 2>/dev/null").c_str());
    fs::remove_all(dir_);
  }
  static void write(const std::string& path, const std::string& bytes) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anyone reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Probes by really setting an attribute, so user.probe stays on bon.jpg when this returns true.
  bool xattrs() { return ::setxattr(path_.c_str(), "user.probe", "1", 1, 0) == 0; }
  std::vector<std::string> entries() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // directory_iterator promises no order; sorting lets the tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string dir_;
  std::string path_;
};

TEST_F(ReplaceFile, KeepsModeAttributesAndLeavesNoTemporaryFile) {
  if (!xattrs()) GTEST_SKIP() << "no user extended attributes here";
  ::chmod(path_.c_str(), 0640);
  // The length 6 leaves out the terminating zero, so the attribute holds just the letters.
  ASSERT_EQ(::setxattr(path_.c_str(), "user.test", "waarde", 6, 0), 0);
  ASSERT_EQ(::setxattr(path_.c_str(), "user.Orvalde.btw", "{}", 2, 0), 0);
  // Where setfacl is missing or refused, only the ACL check below is dropped. The added entry
  // keeps the mode at 0640: the group bits now show the ACL mask, and r for the group joined with
  // r for nobody is still 4.
  bool acl = std::system(("setfacl -m u:nobody:r '" + path_ + "' 2>/dev/null").c_str()) == 0;
  ReplaceOptions options;
  options.skip_xattrs = {"user.Orvalde.btw"};
  ASSERT_FALSE(replace_file(path_, "nieuw", options));
  EXPECT_EQ(read(path_), "nieuw");
  struct stat st {};
  ::stat(path_.c_str(), &st);
  // The mask 07777 removes the file type bits and keeps the permission, setuid, setgid and sticky
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Zero-filled because getxattr adds no terminator, which EXPECT_STREQ needs.
  char value[16] = {};
  EXPECT_EQ(::getxattr(path_.c_str(), "user.test", value, sizeof value), 6);
  EXPECT_STREQ(value, "waarde");
  // A negative result means the skipped attribute is absent from the new file.
  EXPECT_LT(::getxattr(path_.c_str(), "user.Orvalde.btw", value, sizeof value), 0);
  if (acl) {
    FILE* p = ::popen(("getfacl -p '" + path_ + "' 2>/dev/null").c_str(), "r");
    char buffer[1024] = {};
    std::fread(buffer, 1, sizeof buffer - 1, p);
    ::pclose(p);
    EXPECT_NE(std::string(buffer).find("user:nobody:r"), std::string::npos) << buffer;
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"bon.jpg"});
}

TEST_F(ReplaceFile, SymlinkStaysALink) {
  std::string link = dir_ + "/link.jpg";
  // The target is relative, so it resolves inside the link's own folder to path_.
  ASSERT_EQ(::symlink("bon.jpg", link.c_str()), 0);
  ASSERT_FALSE(replace_file(link, "nieuw"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(path_), "nieuw");
  EXPECT_EQ(entries(), (std::vector<std::string>{"bon.jpg", "link.jpg"}));
}

TEST_F(ReplaceFile, RefusalsLeaveTheFileAsItWas) {
  std::string other = dir_ + "/tweede.jpg";
  ASSERT_EQ(::link(path_.c_str(), other.c_str()), 0);
  // The second name is removed afterwards, or the cases below could be refused for this reason
  // instead of their own.
  EXPECT_EQ(replace_file(path_, "nieuw"), ReplaceErrc::multiple_links);
  ::unlink(other.c_str());

  ReplaceOptions stale;
  // "oud" is 3 bytes, so an expected size of 99 cannot match.
  stale.expected_size = 99;
  EXPECT_EQ(replace_file(path_, "nieuw", stale), ReplaceErrc::changed);

  // One second after the start of 1970, far from the time SetUp wrote the file.
  timespec long_ago{1, 0};
  ReplaceOptions older;
  older.expected_mtime = long_ago;
  EXPECT_EQ(replace_file(path_, "nieuw", older), ReplaceErrc::changed);

  EXPECT_EQ(replace_file(dir_ + "/weg.jpg", "nieuw"), std::errc::no_such_file_or_directory);
  EXPECT_EQ(read(path_), "oud");
  EXPECT_EQ(entries(), std::vector<std::string>{"bon.jpg"});
}

TEST_F(ReplaceFile, UnwritableFolder) {
  // Root ignores permission bits but not the immutable flag.
  if (std::system(("chattr +i '" + dir_ + "' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "chattr not available";
  auto error = replace_file(path_, "nieuw");
  // The immutable flag yields EPERM; missing permission bits would have yielded EACCES, a
  // different condition.
  EXPECT_EQ(error, std::errc::operation_not_permitted);
  EXPECT_EQ(read(path_), "oud");
  EXPECT_EQ(entries(), std::vector<std::string>{"bon.jpg"});
}

TEST_F(ReplaceFile, TakenTemporaryNames) {
  // A stranger's symlink under the temporary name is neither followed nor touched.
  std::string outside = dir_ + "/elders.txt";
  write(outside, "vreemd");
  ASSERT_EQ(::symlink(outside.c_str(), (path_ + ".tmp").c_str()), 0);
  ASSERT_FALSE(replace_file(path_, "nieuw"));
  EXPECT_EQ(read(path_), "nieuw");
  // Writing through the symlink would have replaced "vreemd" with "nieuw".
  EXPECT_EQ(read(outside), "vreemd");
  EXPECT_TRUE(fs::is_symlink(path_ + ".tmp"));

  // A user's file that ends like our temporary files is none of ours.
  write(path_ + ".od-tijdelijk", "van de gebruiker");
  // The symlink from the first half is still there, so both names are taken during this call.
  ASSERT_FALSE(replace_file(path_, "derde"));
  EXPECT_EQ(read(path_ + ".od-tijdelijk"), "van de gebruiker");
  EXPECT_EQ(read(path_), "derde");
}

}  // namespace
}  // namespace od::platform
