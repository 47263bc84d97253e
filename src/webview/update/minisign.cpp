/*
 * Decides whether a downloaded file carries a valid minisign signature for one public key.
 * verify_file parses the signature text, matches its key id, then checks the file along one of two
 * paths: a streamed hash for the prehashed form, a memory map for the legacy one. A second check
 * covers the trusted comment, and success needs both. Unreadable signatures, unreadable files and
 * signatures that do not match give different error texts.
 */
#include "webview/update/minisign.hpp"

#include <sodium.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "common/base64.hpp"

namespace od::webview::update {
namespace {

struct Signature {
  bool prehashed = false;
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> sig{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_sig{};
};

// Splits at newlines and drops one carriage return per line, so CRLF text parses the same. Blank
// lines in the middle are kept, which keeps the line positions fixed; a newline at the very end
// adds no extra line, because start then equals the size.
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(std::move(line));
    start = end + 1;
  }
  return out;
}

std::optional<Signature> parse_signature(std::string_view field) {
  std::string text(field);
  // The plain text form is recognised by its first words; anything else has to decode as Base64.
  // The first line is tested again below, because decoded text has not passed this test.
  if (!text.starts_with("untrusted comment:")) {
    auto decoded = base64_decode(text);
    if (!decoded) return std::nullopt;
    text = std::move(*decoded);
  }
  auto lines = lines_of(text);
  constexpr std::string_view kTrusted = "trusted comment: ";
  if (lines.size() < 4 || !lines[0].starts_with("untrusted comment:") || !lines[2].starts_with(kTrusted))
    return std::nullopt;
  auto sig = base64_decode(lines[1]);
  auto global = base64_decode(lines[3]);
  // 74 is 2 bytes of algorithm, 8 of key id and 64 of signature. The exact sizes keep the fixed
  // offsets of the copies below in bounds.
  if (!sig || sig->size() != 74 || !global || global->size() != 64) return std::nullopt;
  Signature s;
  if (sig->starts_with("ED")) s.prehashed = true;
  else if (!sig->starts_with("Ed")) return std::nullopt;
  std::memcpy(s.key_id.data(), sig->data() + 2, 8);
  std::memcpy(s.sig.data(), sig->data() + 10, 64);
  // The prefix is cut off because the global signature covers the text after it, not the prefix
  // itself.
  s.trusted_comment = lines[2].substr(kTrusted.size());
  std::memcpy(s.global_sig.data(), global->data(), 64);
  return s;
}

// BLAKE2b-512 of the whole file, read with pread so the caller's offset does not matter.
bool hash_file(int fd, std::array<std::uint8_t, 64>& digest) {
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, digest.size());
  std::vector<std::uint8_t> buffer(1 << 16);
  off_t offset = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buffer.data(), buffer.size(), offset);
    if (n < 0) return false;
    if (n == 0) break;
    crypto_generichash_update(&state, buffer.data(), static_cast<std::size_t>(n));
    // pread may return less than the buffer holds, so the offset moves by what really came.
    offset += n;
  }
  crypto_generichash_final(&state, digest.data(), digest.size());
  return true;
}

// The legacy form signs the bytes themselves: the file is mapped, not copied.
bool verify_whole(int fd, const Signature& s, const PublicKey& key, bool& readable) {
  struct stat st {};
  readable = ::fstat(fd, &st) == 0;
  if (!readable) return false;
  // mmap refuses a length of 0, so an empty file is checked as an empty message, without a map.
  if (st.st_size == 0) return crypto_sign_verify_detached(s.sig.data(), nullptr, 0, key.key.data()) == 0;
  void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  // A failed map is reported through readable, so that verify_file can tell a read error from a
  // signature that does not match.
  readable = map != MAP_FAILED;
  if (!readable) return false;
  bool good = crypto_sign_verify_detached(s.sig.data(), static_cast<const unsigned char*>(map),
                                          static_cast<unsigned long long>(st.st_size), key.key.data()) == 0;
  ::munmap(map, static_cast<std::size_t>(st.st_size));
  return good;
}

}  // namespace

std::optional<PublicKey> public_key_from_bytes(std::string_view bytes) {
  if (bytes.size() != 42 || !bytes.starts_with("Ed")) return std::nullopt;
  PublicKey k;
  std::memcpy(k.key_id.data(), bytes.data() + 2, 8);
  std::memcpy(k.key.data(), bytes.data() + 10, 32);
  return k;
}

Result<void> verify_file(int fd, std::string_view signature, const PublicKey& key) {
  if (sodium_init() < 0) return fail("De signature kan niet worden gecontroleerd: libsodium start niet");
  auto s = parse_signature(signature);
  if (!s) return fail("De signature van de update is onleesbaar; de update is geweigerd");
  // Equal ids prove nothing by themselves; this test gives a wrong key its own message before the
  // file is read.
  if (s->key_id != key.key_id)
    return fail("De signature van de update is met een andere sleutel gemaakt; de update is geweigerd");
  bool good = false;
  if (s->prehashed) {
    std::array<std::uint8_t, 64> digest{};
    if (!hash_file(fd, digest))
      return fail("De download kan niet worden gelezen om de signature te controleren");
    good = crypto_sign_verify_detached(s->sig.data(), digest.data(), digest.size(), key.key.data()) == 0;
  } else {
    bool readable = true;
    good = verify_whole(fd, *s, key, readable);
    if (!readable) return fail("De download kan niet worden gelezen om de signature te controleren");
  }
  if (!good) return fail("De signature van de update klopt niet bij de download; de update is geweigerd");
  // The trusted comment is signed together with the signature, so it cannot be swapped either.
  std::string global(reinterpret_cast<const char*>(s->sig.data()), s->sig.size());
  // The order is part of what was signed: first the 64 raw signature bytes, then the comment. A
  // comment of 20 bytes makes a message of 84.
  global += s->trusted_comment;
  if (crypto_sign_verify_detached(s->global_sig.data(), reinterpret_cast<const unsigned char*>(global.data()),
                                  global.size(), key.key.data()) != 0)
    return fail("De signature van het vertrouwde commentaar klopt niet; de update is geweigerd");
  return ok();
}

}  // namespace od::webview::update
