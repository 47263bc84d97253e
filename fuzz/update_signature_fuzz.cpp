// The minisign parsers on anything: the signature a manifest carries, the public key line and the key
// setting. The seeds are signatures of `kContent` by the key below (its secret half was thrown away).
// Whatever signature verifies must be bound to exactly those bytes: one changed or missing byte fails,
// and every refusal names the signature, the word the interface looks for.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/base64.hpp"
#include "shell/config.hpp"
#include "webview/update/minisign.hpp"

using namespace od::webview::update;

namespace {

constexpr std::string_view kContent = "Orvalde pakket\n";
constexpr std::string_view kKeyLine = "RWS3CKLV3dlNPQC47I9ToyfgROIh2qc4/R7iIYWm9BemWZZ9eOZlAv/H";

void check(bool ok) {
  if (!ok) std::abort();
}

int file_with(std::string_view bytes) {
  int fd = ::memfd_create("pakket", MFD_CLOEXEC);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  return fd;
}

bool verifies(std::string_view bytes, std::string_view signature, const PublicKey& key) {
  int fd = file_with(bytes);
  auto r = verify_file(fd, signature, key);
  ::close(fd);
  if (!r) check(r.error().find("signature") != std::string::npos);
  return static_cast<bool>(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const PublicKey kKey = *public_key_from_bytes(*od::base64_decode(kKeyLine));
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto k = public_key_from_bytes(input)) check(input.size() == 42 && input.starts_with("Ed"));
  if (auto line = od::shell::decode_update_pubkey(input)) check(public_key_from_bytes(*line).has_value());

  if (verifies(kContent, input, kKey)) {
    std::string changed(kContent);
    changed[0] ^= 1;
    check(!verifies(changed, input, kKey));
    check(!verifies(kContent.substr(0, kContent.size() - 1), input, kKey));
  }
  return 0;
}
