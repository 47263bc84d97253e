/*
 * Runs the updater against scripted loopback servers and judges it by the files it leaves behind.
 * A manifest gives the package address and signature, check() turns it into an offer, and
 * install() fetches the package, verifies it and puts it in place of the install folder. The
 * fixture builds a fresh old installation, package and key pair for each test, and settings() ties
 * them to a server. Refusals are judged by their error text as well as by an unchanged folder. The
 * later tests call install_package, verify_file and compare_versions directly, without a server.
 */
#include "webview/update/updater.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/json.hpp"
#include "common/temp_dir.hpp"
#include "webview/restart.hpp"
#include "webview/single_instance.hpp"
#include "webview/update/manifest.hpp"
#include "webview/update/minisign.hpp"
#include "webview/update_fixtures.hpp"

namespace od::webview::update {
namespace {

namespace fs = std::filesystem;
using namespace testing;
using od::test::TempDir;

constexpr const char* kManifest = "/updates/latest.json";
constexpr const char* kPackage = "/pakket/orvalde-2.2.0.tar.gz";

// A file that can't be opened gives an empty string, not an error. Comparing with a non-empty text
// therefore also proves that the file exists.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The new version's program: proves it runs, and that the single-instance lock was free when it started.
const std::string kNewProgram =
    "#!/bin/sh\n"
    "if flock -n \"$1\" true; then state=vrij; else state=bezet; fi\n"
    "echo \"2.2.0 $state\" > \"$2.tmp\" && mv \"$2.tmp\" \"$2\"\n";
const std::string kOldProgram = "#!/bin/sh\necho 2.1.0\n";

// The entry is filed under this_platform(), so the offer fits whichever machine runs the test. The
// default version is newer than the 2.1.0 that settings() reports as installed.
std::string manifest(const std::string& url, const std::string& signature,
                     const std::string& version = "2.2.0") {
  Json j = {{"version", version},
            {"notes", "Nieuwe weergave\nSneller zoeken"},
            {"pub_date", "2026-12-01T09:00:00Z"},
            {"platforms", {{std::string(this_platform()), {{"url", url}, {"signature", signature}}}}}};
  return j.dump();
}

// The install folder is the sole entry of dir_ after SetUp, and expect_untouched depends on that:
// a test that puts its own files in dir_ can't use that check.
class UpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_ = dir_ / "programma";
    fs::create_directories(install_);
    write_program(install_ + "/orvalde", kOldProgram);
    // The package has no such file. It tells a replaced folder from a merged one: it must be gone
    // after a good update and still be there after a refused one.
    std::ofstream(install_ + "/gegevens.txt") << "blijft";
    package_ = make_package({{"orvalde", kNewProgram}, {"lib/helper.txt", "nieuw"}});
  }

  static void write_program(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    // The stream is a temporary and is closed by now, so the text is complete before the file
    // becomes executable.
    fs::permissions(path, fs::perms::owner_all);
  }

  UpdateSettings settings(const UpdateServer& server) const {
    UpdateSettings s;
    s.endpoint = server.url(kManifest);
    s.public_key = key_.key_line();
    s.current_version = "2.1.0";
    s.target = {install_, "orvalde"};
    // Downloads go to the folder that also holds the installation, so a temporary file left by a
    // failed update shows up in expect_untouched.
    s.temp_dir = dir_.path();
    return s;
  }

  // The installed version is the old one, whole, and nothing was left beside it.
  void expect_untouched(const std::string& label) {
    EXPECT_EQ(read_file(install_ + "/orvalde"), kOldProgram) << label;
    EXPECT_EQ(read_file(install_ + "/gegevens.txt"), "blijft") << label;
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(dir_.path())) beside.push_back(e.path().filename().string());
    // Directory order is unspecified, but with one expected name it doesn't matter; one extra
    // entry already fails the comparison.
    EXPECT_EQ(beside, std::vector<std::string>{"programma"}) << label;
  }

  TempDir dir_;
  std::string install_;
  std::string package_;
  KeyPair key_;
};

// A self-signed certificate for 127.0.0.1, made with the openssl tool.
void make_certificate(const TempDir& dir) {
  std::string cmd =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      (dir / "server.key") + " -out " + (dir / "server.pem") + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

// Follows one update from offer to restart over HTTPS. The order matters: check() has to make the
// offer before install(), and the lock is taken before start_again so that the new program can
// tell whether it was released.
TEST_F(UpdaterTest, AGoodUpdateInstallsAndTheRestartStartsTheNewVersionWithTheLockFree) {
  TempDir certs;
  make_certificate(certs);
  UpdateServer server(certs / "server.pem", certs / "server.key");
  // The manifest holds the server's own address with its port, which is known once the server has
  // been constructed.
  server.script(kManifest, {Reply::Body, manifest(server.url(kPackage), key_.signature(package_))});
  server.script(kPackage, {Reply::Body, package_});
  UpdateSettings s = settings(server);
  s.ca_file = certs / "server.pem";
  Updater updater(s);

  auto offer = updater.check();
  ASSERT_TRUE(offer) << offer.error();
  ASSERT_TRUE(offer->has_value());
  EXPECT_EQ((*offer)->version, "2.2.0");
  EXPECT_EQ((*offer)->notes, "Nieuwe weergave\nSneller zoeken");
  EXPECT_EQ((*offer)->date, "2026-12-01T09:00:00Z");

  std::vector<ProgressEvent::Kind> kinds;
  std::optional<std::uint64_t> length;
  std::uint64_t received = 0;
  auto r = updater.install("2.2.0", [&](const ProgressEvent& e) {
    kinds.push_back(e.kind);
    if (e.kind == ProgressEvent::Started) length = e.content_length;
    received += e.chunk_length;
  });
  ASSERT_TRUE(r) << r.error();
  // With Started first and Finished last, a count of three means at least one event came in
  // between.
  ASSERT_GE(kinds.size(), 3u);
  EXPECT_EQ(kinds.front(), ProgressEvent::Started);
  EXPECT_EQ(kinds.back(), ProgressEvent::Finished);
  // An empty optional is unequal to any size, so this also fails when Started gave no content
  // length. The summed chunks must reach the same total, so no part is missed or counted twice.
  EXPECT_EQ(length, package_.size());
  EXPECT_EQ(received, package_.size());

  EXPECT_EQ(read_file(install_ + "/orvalde"), kNewProgram);
  EXPECT_EQ(read_file(install_ + "/lib/helper.txt"), "nieuw");
  EXPECT_FALSE(fs::exists(install_ + "/gegevens.txt"));
  // The old version waits beside it until the new one has started.
  const std::string previous = previous_version_dir(install_);
  EXPECT_EQ(read_file(previous + "/orvalde"), kOldProgram);
  EXPECT_FALSE(updater.install("2.2.0", [](const ProgressEvent&) {}))
      << "a second install before the restart";

  const std::string run_dir = dir_ / "run";
  // This test process now holds the lock itself. If it were still held when the new program
  // starts, flock -n would fail and the marker would say "bezet".
  auto role = SingleInstance::acquire(run_dir, {});
  ASSERT_TRUE(role && *role == SingleInstance::Role::Primary);
  const std::string marker = dir_ / "gestart";
  // The script receives the lock file as $1 and the marker as $2.
  ASSERT_TRUE(start_again({install_ + "/orvalde", run_dir + "/instance.lock", marker}));
  // Waits at most 3000 times 10 ms, about 30 seconds. The script writes under another name and
  // then renames, so a marker that exists is complete; after a timeout the comparison below fails
  // on an empty text.
  for (int i = 0; i < 3000 && !fs::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(read_file(marker), "2.2.0 vrij\n");

  remove_previous_version(install_);
  EXPECT_FALSE(fs::exists(previous));
}

// Each row spoils one thing and keeps the rest valid, so the error text shows which step refused.
// All rows share one installation, which works because every refusal must leave it unchanged.
TEST_F(UpdaterTest, EveryRefusedUpdateLeavesTheInstalledVersionAsItWas) {
  UpdateServer server;
  UpdateServer elsewhere;
  elsewhere.script(kPackage, {Reply::Body, package_});
  KeyPair other;
  std::string tampered = package_;
  // Flips one bit in the middle and keeps the length the same, so a size comparison can't notice
  // it.
  tampered[tampered.size() / 2] ^= 0x01;
  // A signature with our key id but made by another key.
  KeyPair impostor = other;
  // With the matching id the signature gets past the key id comparison and has to fail on the
  // signature itself. That is why its expected error differs from the one for other, whose id
  // doesn't match.
  impostor.key_id = key_.key_id;

  struct Case {
    const char* name;
    Reply manifest;  // the package URL in it is the server's own unless a case says otherwise
    Reply package;
    const char* error;  // a part of the error text
    bool short_timeout = false;
  };
  const std::string good_signature = key_.signature(package_);
  // This package is signed with the right key in its row, so it passes the signature check and the
  // path check has to stop it. The row without the program works the same way, and it relies on
  // make_package giving identical bytes for its two calls.
  const std::string escaping = make_package({{"orvalde", kNewProgram}, {"../ontsnapt", "x"}});
  const Case cases[] = {
      {"a bad signature",
       {Reply::Body, manifest(server.url(kPackage), key_.signature("iets anders"))},
       {Reply::Body, package_},
       "signature van de update klopt niet"},
      {"a tampered byte",
       {Reply::Body, manifest(server.url(kPackage), good_signature)},
       {Reply::Body, tampered},
       "signature van de update klopt niet"},
      {"a signature of another key",
       {Reply::Body, manifest(server.url(kPackage), other.signature(package_))},
       {Reply::Body, package_},
       "signature van de update is met een andere sleutel gemaakt"},
      {"our key id, another key",
       {Reply::Body, manifest(server.url(kPackage), impostor.signature(package_))},
       {Reply::Body, package_},
       "signature van de update klopt niet"},
      {"an unreadable signature",
       {Reply::Body, manifest(server.url(kPackage), "bm9n")},
       {Reply::Body, package_},
       "signature van de update is onleesbaar"},
      {"a truncated download",
       {Reply::Body, manifest(server.url(kPackage), good_signature)},
       {Reply::EarlyClose, package_},
       "Download onderbroken (network error)"},
      {"a package on another server",
       {Reply::Body, manifest(elsewhere.url(kPackage), good_signature)},
       {Reply::Body, package_},
       "staat niet op de updateserver"},
      {"a package redirected to another server",
       {Reply::Body, manifest(server.url(kPackage), good_signature)},
       {Reply::Redirect, elsewhere.url(kPackage)},
       "ligt niet op de updateserver"},
      {"a package on a file address",
       {Reply::Body, manifest("file:///etc/passwd", good_signature)},
       {Reply::Body, package_},
       "staat niet op de updateserver"},
      {"a manifest that never comes", {Reply::Hang, ""}, {Reply::Body, package_}, "(timed out)", true},
      {"a package that never comes",
       {Reply::Body, manifest(server.url(kPackage), good_signature)},
       {Reply::Hang, ""},
       "(timed out)",
       true},
      {"a malformed manifest", {Reply::Body, "{\"version\": 2}"}, {Reply::Body, package_}, "(release JSON)"},
      {"a package with a path outside its folder",
       {Reply::Body, manifest(server.url(kPackage), key_.signature(escaping))},
       {Reply::Body, escaping},
       "buiten de programmamap"},
      {"a package without the program",
       {Reply::Body, manifest(server.url(kPackage), key_.signature(make_package({{"x", "y"}})))},
       {Reply::Body, make_package({{"x", "y"}})},
       "bevat het programma orvalde niet"},
  };
  for (const auto& c : cases) {
    // Replaces the replies of the previous row, since the paths stay the same.
    server.script(kManifest, c.manifest);
    server.script(kPackage, c.package);
    UpdateSettings s = settings(server);
    // Rows with a Hang reply would otherwise last as long as the default timeout.
    if (c.short_timeout) s.timeout = std::chrono::milliseconds(1000);
    // A new Updater per row, so no offer from an earlier row can be installed.
    Updater updater(s);
    std::string error;
    // The chain stops at the first step that fails and keeps its text. If the install succeeds,
    // error stays empty, the expected part isn't found and the row fails.
    if (auto offer = updater.check(); !offer) error = offer.error();
    else if (!offer->has_value()) error = "no offer";
    else if (auto r = updater.install("2.2.0", [](const ProgressEvent&) {}); !r) error = r.error();
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    expect_untouched(c.name);
  }
}

// The three versions are equal to, older than and a pre-release of the installed 2.1.0. Package
// and signature are valid each time, so the version is the one reason left to withhold an offer.
TEST_F(UpdaterTest, OffersOnlyANewerVersionAndInstallsOnlyWhatWasOffered) {
  UpdateServer server;
  server.script(kPackage, {Reply::Body, package_});
  for (const char* version : {"2.1.0", "2.0.9", "2.1.0-rc.1"}) {
    server.script(kManifest,
                  {Reply::Body, manifest(server.url(kPackage), key_.signature(package_), version)});
    Updater updater(settings(server));
    auto offer = updater.check();
    ASSERT_TRUE(offer) << offer.error();
    // Having nothing newer is a successful check with an empty offer, not an error.
    EXPECT_FALSE(offer->has_value()) << version;
    // The manifest does name this version, but it was not offered, so install() must refuse it.
    EXPECT_FALSE(updater.install(version, [](const ProgressEvent&) {})) << version;
  }
  // Without a key nothing is installed, even an offer that is signed.
  server.script(kManifest, {Reply::Body, manifest(server.url(kPackage), key_.signature(package_))});
  UpdateSettings s = settings(server);
  s.public_key.clear();
  Updater keyless(s);
  // The missing key doesn't stop the check; it comes to light at the install.
  ASSERT_TRUE(keyless.check());
  auto r = keyless.install("2.2.0", [](const ProgressEvent&) {});
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("geen geldige sleutel"), std::string::npos) << r.error();
  expect_untouched("without a key");
}

// The new version's install script runs in the new folder to put its menu entry and icons in place; a
// script that fails leaves the update installed.
TEST_F(UpdaterTest, TheNewVersionsInstallScriptRefreshesTheDesktopEntry) {
  // The log lies outside the install folder, which each update replaces. Its path is written into
  // the script text itself.
  const std::string log = dir_ / "install-log";
  const struct {
    const char* name;
    std::string script;
    std::string logged;
  } cases[] = {
      {"a script that works", "#!/bin/sh\necho \"$(dirname \"$0\") $*\" > '" + log + "'\n",
       install_ + " --refresh\n"},
      {"a script that fails", "#!/bin/sh\necho mislukt > '" + log + "'\nexit 3\n", "mislukt\n"},
  };
  // The second row installs over the result of the first, without a new SetUp. Both scripts write
  // with ">", so the log holds the latest run alone. The first logs the folder it ran from and its
  // arguments, which must be the final install folder, not a temporary one, and --refresh.
  for (const auto& c : cases) {
    const std::string file = dir_ / "pakket.tar.gz";
    std::ofstream(file, std::ios::binary)
        << make_package({{"orvalde", kNewProgram}, {"install.sh", c.script}});
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto r = install_package(fd, {install_, "orvalde"});
    ::close(fd);
    // Has to succeed for the script with exit code 3 as well.
    ASSERT_TRUE(r) << c.name << ": " << r.error();
    EXPECT_EQ(read_file(install_ + "/orvalde"), kNewProgram) << c.name;
    EXPECT_EQ(read_file(log), c.logged) << c.name;
    fs::remove(file);
  }
}

// Passing false to signature() skips the hashing step and writes "Ed" instead of "ED". The second
// signature is well formed and from the same key, but covers a text with an extra "!", so it must
// not match the file.
TEST(UpdateSignature, TheLegacyFormSignsTheBytesThemselves) {
  KeyPair key;
  TempDir dir;
  const std::string path = dir.write("pakket", "de inhoud van het pakket");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  auto pk = public_key_from_bytes(key.key_line());
  ASSERT_TRUE(pk);
  EXPECT_TRUE(verify_file(fd, key.signature("de inhoud van het pakket", false), *pk));
  EXPECT_FALSE(verify_file(fd, key.signature("de inhoud van het pakket!", false), *pk));
  ::close(fd);
}

// The order is 1 when a is newer, -1 when it is older, 0 when they rank equal, and nullopt when a
// version can't be read, such as "2.1" with its third number missing. Numbers compare as numbers:
// rc.2 comes before rc.10 and 2.10.0 after 2.9.9, where a text comparison would say the reverse. A
// numeric pre-release part ranks below a word, a leading "v" is accepted and build data after "+"
// doesn't count.
TEST(UpdateVersions, CompareAsSemanticVersions) {
  struct Case {
    const char *a, *b;
    std::optional<int> order;
  } const cases[] = {
      {"2.2.0", "2.1.0", 1},          {"2.1.0", "2.1.0", 0},
      {"v2.1.0", "2.1.0", 0},         {"2.10.0", "2.9.9", 1},
      {"2.1.0-rc.1", "2.1.0", -1},    {"2.1.0-rc.2", "2.1.0-rc.10", -1},
      {"2.1.0-alpha", "2.1.0-1", 1},  {"2.1.0+build.5", "2.1.0", 0},
      {"2.1", "2.1.0", std::nullopt}, {"2.1.x", "2.1.0", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace od::webview::update
