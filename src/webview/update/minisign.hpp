// Minisign signatures (Ed25519) checked with libsodium. A signature file has four lines: an untrusted
// comment, Base64 of the algorithm ("Ed": over the bytes, "ED": over their BLAKE2b-512 hash), the 8-byte
// key id and the 64-byte signature; the trusted comment; Base64 of the signature over that signature and
// the trusted comment.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace od::webview::update {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// From the 42 bytes of a public key line ("Ed", key id, key); nullopt when malformed.
std::optional<PublicKey> public_key_from_bytes(std::string_view bytes);

// Checks the file behind `fd` (read from its start, every byte up to its end) against `signature`: the
// signature file's text, or Base64 of it as update manifests carry it. Every error names the signature.
Result<void> verify_file(int fd, std::string_view signature, const PublicKey& key);

}  // namespace od::webview::update
