/*
 * Recomputes the HMAC-SHA1 over an entry's encrypted bytes and compares it with the code stored
 * behind them, without decrypting anything. The key size comes from the central record, the
 * position of the data from the local header. From there the layout is salt, two check bytes,
 * encrypted data and the 10-byte code, and the reads follow that order.
 */
#include "archives/zip_aes.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace od::archives {

namespace {

constexpr std::size_t kCodeLength = 10;

std::uint16_t get16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(s[at]) |
                                    (static_cast<std::uint8_t>(s[at + 1]) << 8));
}

// The key length from the AES extra field (0x9901) of the central record: 16, 24 or 32; 0 when absent.
std::size_t aes_key_length(const std::string& rec) {
  // A length of at least 7 puts the strength byte at x + 8 inside the record, because
  // find_extra_field returns only fields that fit whole.
  std::size_t x = find_extra_field(rec, 46, 0x9901);
  if (x == std::string::npos || get16(rec, x + 2) < 7) return 0;
  switch (static_cast<std::uint8_t>(rec[x + 8])) {
    case 1:
      return 16;
    case 2:
      return 24;
    case 3:
      return 32;
    default:
      return 0;
  }
}

}  // namespace

// False covers a missing AES field, too little data, and a password or code that does not match;
// read errors come back as failures.
Result<bool> winzip_aes_authentic(int fd, const ZipDirEntry& entry, const std::string& password) {
  std::size_t key_length = aes_key_length(entry.central_record);
  if (key_length == 0) return false;
  std::size_t salt_length = key_length / 2;
  auto head = pread_exact(fd, entry.local_offset, 30);
  if (!head) return fail(head.error());
  std::uint64_t data_at = entry.local_offset + 30 + get16(*head, 26) + get16(*head, 28);
  // For AES-256 this asks for 16 + 2 + 10 = 28 bytes; it also keeps the subtraction for `left`
  // from wrapping.
  if (entry.compressed_size < salt_length + 2 + kCodeLength) return false;
  auto salt = pread_exact(fd, data_at, salt_length + 2);
  if (!salt) return fail(salt.error());
  // Encryption key, authentication key and the two-byte check, from the password.
  std::vector<unsigned char> keys(2 * key_length + 2);
  if (PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                             reinterpret_cast<const unsigned char*>(salt->data()),
                             static_cast<int>(salt_length), 1000, static_cast<int>(keys.size()),
                             keys.data()) != 1)
    return false;
  // A mismatch saves reading the data; a match proves little, as about one wrong password in
  // 65,536 passes.
  if (CRYPTO_memcmp(keys.data() + 2 * key_length, salt->data() + salt_length, 2) != 0) return false;

  std::unique_ptr<EVP_MAC, void (*)(EVP_MAC*)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), EVP_MAC_free);
  if (!mac) return fail("HMAC ontbreekt");
  std::unique_ptr<EVP_MAC_CTX, void (*)(EVP_MAC_CTX*)> ctx(EVP_MAC_CTX_new(mac.get()), EVP_MAC_CTX_free);
  char digest[] = "SHA1";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_end()};
  if (!ctx || EVP_MAC_init(ctx.get(), keys.data() + key_length, key_length, params) != 1)
    return fail("HMAC ontbreekt");
  OPENSSL_cleanse(keys.data(), keys.size());
  std::uint64_t at = data_at + salt_length + 2;
  std::uint64_t left = entry.compressed_size - salt_length - 2 - kCodeLength;
  while (left > 0) {
    std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 16));
    auto data = pread_exact(fd, at, chunk);
    if (!data) return fail(data.error());
    EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(data->data()), chunk);
    at += chunk;
    left -= chunk;
  }
  unsigned char sum[EVP_MAX_MD_SIZE];
  std::size_t sum_length = 0;
  if (EVP_MAC_final(ctx.get(), sum, &sum_length, sizeof sum) != 1 || sum_length < kCodeLength) return false;
  // The loop has left `at` just past the encrypted data; the stored code is only the first 10 of
  // the HMAC's 20 bytes.
  auto stored = pread_exact(fd, at, kCodeLength);
  if (!stored) return fail(stored.error());
  return CRYPTO_memcmp(sum, stored->data(), kCodeLength) == 0;
}

}  // namespace od::archives
