// What the orientation benches share: the processor time spent so far, and the turn an image needs, from
// the clockwise quarter turn its name ends in ("-90").
#pragma once
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace od::bench {

inline double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The rotation that turns the image upright, from the stored turn its name ends in; nothing without.
inline std::optional<std::uint32_t> upright_rotation(const std::string& path) {
  const std::string stem = std::filesystem::path(path).stem().string();
  const auto dash = stem.rfind('-');
  if (dash == std::string::npos) return std::nullopt;
  const std::string turn = stem.substr(dash + 1);
  for (std::uint32_t degrees : {0u, 90u, 180u, 270u})
    if (turn == std::to_string(degrees)) return (360 - degrees) % 360;
  return std::nullopt;
}

}  // namespace od::bench
