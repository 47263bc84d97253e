// SipHash with a chosen number of compression (c) and finalisation (d) rounds; 1-3 keys the preview cache.
#pragma once
#include <cstdint>
#include <span>

namespace od::documents {

std::uint64_t siphash(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int c_rounds,
                      int d_rounds);

}  // namespace od::documents
