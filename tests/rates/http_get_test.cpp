#include "rates/http_get.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "rates/feed_server.hpp"
#include "rates/fixtures.hpp"

namespace od::rates {
namespace {

using namespace testing;

// A self-signed certificate and its key, made with the openssl tool; `address` goes in the certificate.
void make_certificate(const TempDir& dir, const std::string& name, const std::string& address) {
  std::string cmd =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=" +
      address + " -addext subjectAltName=IP:" + address + " -keyout " + dir.file(name + ".key") + " -out " +
      dir.file(name + ".pem") + " 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
}

TEST(HttpGet, ChecksTheServerCertificate) {
  TempDir dir;
  make_certificate(dir, "loopback", "127.0.0.1");
  make_certificate(dir, "elsewhere", "10.9.8.7");
  FeedServer server(dir.file("loopback.pem"), dir.file("loopback.key"));
  server.script(kFeed, Reply::bytes("<Cube time='2025-03-05'>"));
  const std::string url = server.base_url("https") + kFeed;

  struct Case {
    const char* name;
    std::string ca_file;
    bool trusted;
  };
  const Case cases[] = {
      {"unknown issuer", "", false},
      {"trusted, but made out to another address", dir.file("elsewhere.pem"), false},
      {"trusted and made out to this address", dir.file("loopback.pem"), true},
  };
  for (const auto& c : cases) {
    // The default time limit: a handshake under a sanitizer on a busy machine can take seconds, and
    // a refused certificate fails at once whatever the limit.
    HttpLimits limits;
    limits.ca_file = c.ca_file;
    auto r = http_get_bytes(url, limits);
    if (c.trusted) {
      ASSERT_TRUE(r) << c.name << ": " << r.error();
      EXPECT_EQ(std::string(r->begin(), r->end()), "<Cube time='2025-03-05'>");
    } else {
      ASSERT_FALSE(r) << c.name;
      EXPECT_TRUE(
          r.error().starts_with("ECB niet bereikbaar: het certificaat van de server is niet vertrouwd"))
          << c.name << ": " << r.error();
    }
  }
}

TEST(HttpGet, TakesABodyOfExactlyTheCap) {
  FeedServer server;
  server.script(kFeed, Reply::of(Reply::Oversize, 4096));
  HttpLimits limits;
  limits.max_bytes = 4096;
  auto r = http_get_bytes(server.base_url() + kFeed, limits);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->size(), 4096u);
}

}  // namespace
}  // namespace od::rates
