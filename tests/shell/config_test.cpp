#include "shell/config.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstring>
#include <string>

#include "shell/windows.hpp"

namespace od::shell {
namespace {

TEST(Acl, AllowsListedOperationsForAppWindowsOnly) {
  struct Case {
    const char* label;
    const char* key;
    bool allowed;
  };
  const Case cases[] = {
      {"main", "plugin:window|set_title", true},
      {"venster-12", "plugin:opener|open_url", true},
      {"venster-abc", "plugin:window|set_title", true},
      {"venster", "plugin:window|set_title", false},
      {"hulp", "plugin:window|set_title", false},
      {"main", "plugin:window|close", false},
      {"main", "plugin:window|create", false},
      {"main", "plugin:process|exit", false},
      {"main", "plugin:process|restart", true},
      {"main", "plugin:dialog|save", false},
      {"main", "plugin:dialog|open", true},
      {"main", "plugin:opener|open_path", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.label) + " " + c.key);
    auto refusal = acl_refusal(c.label, c.key);
    EXPECT_EQ(!refusal.has_value(), c.allowed);
    if (refusal) EXPECT_EQ(*refusal, std::string("Command ") + c.key + " not allowed by ACL");
  }
}

TEST(Acl, OwnCommandsAreForAppWindows) {
  EXPECT_TRUE(is_app_window_label("main"));
  EXPECT_TRUE(is_app_window_label("venster-3"));
  EXPECT_FALSE(is_app_window_label("venster"));
  EXPECT_FALSE(is_app_window_label("hulp"));
}

TEST(UrlScope, AllowsOnlyTheListedSchemes) {
  for (const char* url : {"mailto:a@b.nl", "tel:+31201234567", "https://x", "http://example.nl/a?b",
                          "ms-windows-store://pdp/?ProductId=9PMMSR1CGPWG", "HTTPS://X"})
    EXPECT_TRUE(url_in_scope(url)) << url;
  for (const char* url : {"file:///etc/passwd", "ftp://x", "javascript:alert(1)", "smb://server/share", "x",
                          "https:", ":nothing", "data:text/html,hi"})
    EXPECT_FALSE(url_in_scope(url)) << url;
}

TEST(Windows, AddressEncodesEveryByteButTheUnreserved) {
  struct Case {
    std::optional<std::string> location;
    const char* address;
  };
  const Case cases[] = {
      {"C:\\Klanten\\Jansen & Zn", "index.html?map=C%3A%5CKlanten%5CJansen%20%26%20Zn"},
      {"\xC3\xAB", "index.html?map=%C3%AB"},
      {"/x/a b/\xC3\xBC~", "index.html?map=%2Fx%2Fa%20b%2F%C3%BC~"},
      {"", "index.html"},
      {std::nullopt, "index.html"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(window_address(c.location ? std::optional<std::string_view>(*c.location) : std::nullopt),
              c.address);
}

TEST(Windows, PlacementFollowsTheFocusedWindow) {
  EXPECT_EQ(place_new_window({{"main", false, 1.0, Point{0, 0}}, {"venster-1", true, 1.25, Point{100, 80}}}),
            (Point{112, 96}));
  EXPECT_EQ(place_new_window({{"main", std::nullopt, 1.0, Point{5, 5}}}),
            std::nullopt);  // focus query failed
  EXPECT_EQ(place_new_window({{"main", true, std::nullopt, Point{5, 5}}}),
            std::nullopt);  // scale query failed
  EXPECT_EQ(place_new_window({{"main", true, 1.0, std::nullopt}}), std::nullopt);
  EXPECT_EQ(place_new_window({}), std::nullopt);
}

TEST(Windows, LabelsComeFromTheCounterAndSkipLabelsInUse) {
  std::atomic<std::uint32_t> counter{1};
  auto none = [](const std::string&) { return false; };
  EXPECT_EQ(next_window_label(counter, none), "venster-1");
  EXPECT_EQ(next_window_label(counter, none), "venster-2");  // never reused, also after a close
  EXPECT_EQ(next_window_label(counter, [](const std::string& l) { return l == "venster-3"; }), "venster-4");
}

TEST(UpdateKey, DecodesTheDoublyEncodedKeyFileAndVerifies) {
  ASSERT_GE(sodium_init(), 0);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  std::string raw = "Ed";
  raw += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  raw.append(reinterpret_cast<const char*>(pk), sizeof pk);
  auto b64 = [](const std::string& s) {
    std::string out(sodium_base64_ENCODED_LEN(s.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(s.data()), s.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
  };
  const std::string file = "untrusted comment: minisign public key 0807060504030201\n" + b64(raw) + "\n";
  const std::string setting = b64(file);
  auto key = decode_update_pubkey(setting);
  ASSERT_TRUE(key.has_value());
  ASSERT_EQ(key->size(), 42u);
  const std::string message = "orvalde-2.2.0.tar.zst";
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       sk);
  EXPECT_EQ(
      crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                  reinterpret_cast<const unsigned char*>(key->data() + 10)),
      0);
  EXPECT_FALSE(decode_update_pubkey("bm90IGEga2V5").has_value());
  EXPECT_FALSE(decode_update_pubkey("").has_value());
}

}  // namespace
}  // namespace od::shell
