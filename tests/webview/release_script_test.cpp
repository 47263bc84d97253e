// The release script against the update service: a package it makes with minisign is offered, accepted
// and installed from a loopback update server; the same package with one byte changed is refused; and
// what the script cannot make into a good release, it refuses without writing anything.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/base64.hpp"
#include "common/json.hpp"
#include "common/temp_dir.hpp"
#include "webview/update/updater.hpp"
#include "webview/update_fixtures.hpp"

namespace od::webview::update {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using od::test::TempDir;

// OD_SOURCE_DIR has to be a string literal set by the build, so the script is found whatever
// folder the test runs in.
const std::string kScript = std::string(OD_SOURCE_DIR) + "/scripts/release.sh";
const std::string kNewProgram = "#!/bin/sh\necho 2.2.0\n";
const std::string kOldProgram = "#!/bin/sh\necho 2.1.0\n";

// Reads in binary, so a package comes back byte for byte. A file that cannot be opened gives an
// empty string, just like an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps the shell from splitting or expanding a path or address; the value itself must hold no
// single quote.
std::string sh_quote(const std::string& s) { return "'" + s + "'"; }

// A key pair made by minisign itself, without a password.
void make_keys(const TempDir& dir, const std::string& name) {
  std::string cmd = "minisign -G -W -p " + sh_quote(dir / (name + ".pub")) + " -s " +
                    sh_quote(dir / (name + ".key")) + " >/dev/null 2>&1";
  // ASSERT_EQ needs a function returning void, and on failure it leaves only this helper: the
  // caller runs on with the failure recorded.
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "minisign -G";
}

// The 42 bytes of the key line of a minisign public key file, as the build setting carries them.
std::string key_line(const std::string& pub_file) {
  // The first line of the file is a comment and the second holds the key in base64. A line that
  // does not decode gives an empty string.
  std::istringstream in(read_file(pub_file));
  std::string comment, line;
  std::getline(in, comment);
  std::getline(in, line);
  return base64_decode(line).value_or("");
}

class ReleaseScriptTest : public ::testing::Test {
 protected:
  // Lays out a new build in "bouw" and an older installation in "programma". The old one has no
  // lib folder, so a helper.txt found there later can only have come from the package.
  void SetUp() override {
    make_keys(keys_, "release");
    build_ = dir_ / "bouw";
    dir_.write("bouw/orvalde", kNewProgram);
    fs::permissions(build_ + "/orvalde", fs::perms::owner_all);
    dir_.write("bouw/lib/helper.txt", "nieuw");
    dir_.write("bouw/install.sh", "#!/bin/sh\n");
    fs::permissions(build_ + "/install.sh", fs::perms::owner_all);
    dir_.write("notes.txt", "Sneller zoeken\nNieuwe weergave\n");
    install_ = dir_ / "programma";
    dir_.write("programma/orvalde", kOldProgram);
    fs::permissions(install_ + "/orvalde", fs::perms::owner_all);
  }

  // Runs the script with the standard arguments and `extra` (which may repeat one to replace it).
  int release(const std::string& base_url, const std::string& extra = {}) {
    // `extra` goes in last and unquoted, so it can hold several words and its options come after
    // the standard ones. Callers quote the paths in it themselves.
    std::string cmd = sh_quote(kScript) + " --version 2.2.0 --install-dir " + sh_quote(build_) +
                      " --secret-key " + sh_quote(keys_ / "release.key") + " --public-key " +
                      sh_quote(keys_ / "release.pub") + " --base-url " + sh_quote(base_url) + " --notes " +
                      sh_quote(dir_ / "notes.txt") + " --out " + sh_quote(out_.path()) + " " + extra +
                      " >/dev/null 2>&1";
    // This is the wait status, not the plain exit code (exit 1 usually shows as 256), so tests
    // compare it with 0 only.
    return std::system(cmd.c_str());
  }

  UpdateSettings settings(const UpdateServer& server) const {
    UpdateSettings s;
    s.endpoint = server.url("/updates/latest.json");
    s.public_key = key_line(keys_ / "release.pub");
    s.current_version = "2.1.0";
    s.target = {install_, "orvalde"};
    s.temp_dir = dir_.path();
    return s;
  }

  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out_.path())) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order; sorting lets tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // `out_` is apart from the other two so that it holds nothing but the script's output, which
  // lets written() be compared exactly.
  TempDir dir_, keys_, out_;
  std::string build_, install_;
};

TEST_F(ReleaseScriptTest, ItsPackageIsInstalledByTheUpdateServiceAndATamperedOneIsRefused) {
  UpdateServer server;
  // The server must exist before the release is made, because its address is passed to the script
  // as the base URL.
  ASSERT_EQ(release(server.url("/pakket")), 0);
  const std::string file = "orvalde-2.2.0-" + std::string(this_platform()) + ".tar.gz";
  EXPECT_EQ(written(), (std::vector<std::string>{"latest.json", file, file + ".minisig"}));
  const std::string package = read_file(out_ / file);
  server.script("/updates/latest.json", {Reply::Body, read_file(out_ / "latest.json")});

  // One byte changed on the server: refused, and the installed version stays.
  std::string tampered = package;
  // Flipping one bit always changes the byte and keeps the length, so size alone cannot give the
  // change away.
  tampered[tampered.size() / 2] ^= 0x01;
  server.script("/pakket/" + file, {Reply::Body, tampered});
  {
    Updater updater(settings(server));
    auto offer = updater.check();
    // Two layers are checked: the check itself may fail with an error, or succeed and hold no
    // offer.
    ASSERT_TRUE(offer && offer->has_value()) << (offer ? "no offer" : offer.error());
    auto r = updater.install("2.2.0", [](const ProgressEvent&) {});
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error(), ::testing::HasSubstr("signature"));
    EXPECT_EQ(read_file(install_ + "/orvalde"), kOldProgram);
  }

  // The same path now answers with the untouched package, while the manifest stays as it was; only
  // the package bytes differ from the refused attempt.
  server.script("/pakket/" + file, {Reply::Body, package});
  Updater updater(settings(server));
  auto offer = updater.check();
  ASSERT_TRUE(offer && offer->has_value()) << (offer ? "no offer" : offer.error());
  EXPECT_EQ((*offer)->version, "2.2.0");
  // The notes file ends in a newline, which the offered notes no longer have.
  EXPECT_EQ((*offer)->notes, "Sneller zoeken\nNieuwe weergave");
  auto r = updater.install("2.2.0", [](const ProgressEvent&) {});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(read_file(install_ + "/orvalde"), kNewProgram);
  EXPECT_EQ(read_file(install_ + "/lib/helper.txt"), "nieuw");
}

TEST_F(ReleaseScriptTest, WhatCannotBecomeAGoodReleaseIsRefusedAndNothingIsWritten) {
  make_keys(keys_, "ander");
  const std::string url = "https://updates.example.nl/pakket";
  struct Case {
    const char* name;
    std::string extra;
    std::function<void()> prepare = [] {};
  };
  // The named pipe must stay the last case: it remains in the shared build folder, and any case
  // after it could be refused for the pipe instead of its own reason.
  const Case cases[] = {
      {"no version number", "--version 2.2"},
      {"an address the updater would not fetch from", "--base-url http://updates.example.nl/pakket"},
      {"the public key of another secret key", "--public-key " + sh_quote(keys_ / "ander.pub")},
      {"no program in the folder", "--program ontbreekt"},
      {"no install script in the folder", "--install-dir " + sh_quote(dir_ / "zonder"),
       [&] {
         // The program is put in place so that install.sh is the one thing this folder lacks of
         // the two.
         dir_.write("zonder/orvalde", kNewProgram);
         fs::permissions(dir_ / "zonder/orvalde", fs::perms::owner_all);
       }},
      {"a named pipe in the folder", {}, [&] { ASSERT_EQ(::mkfifo((build_ + "/pijp").c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    c.prepare();
    EXPECT_NE(release(url, c.extra), 0) << c.name;
    // All cases share one output folder, so it has to be empty after each for the next check to
    // mean anything.
    EXPECT_EQ(written(), std::vector<std::string>{}) << c.name;
  }

  // A release that exists already is never overwritten.
  fs::remove(build_ + "/pijp");
  // With the pipe gone the same arguments succeed, which shows the folder and keys were good and
  // the refusals came from what each case changed.
  ASSERT_EQ(release(url), 0);
  const std::string manifest = read_file(out_ / "latest.json");
  // Other notes are passed so that a rewritten manifest would differ from the saved one instead of
  // passing unnoticed.
  EXPECT_NE(release(url, "--notes " + sh_quote(build_ + "/lib/helper.txt")), 0);
  EXPECT_EQ(read_file(out_ / "latest.json"), manifest);
  EXPECT_EQ(written().size(), 3u);
}

}  // namespace
}  // namespace od::webview::update
