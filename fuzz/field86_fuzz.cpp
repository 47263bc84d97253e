// Field 86 reader: any text. Writing what it read must keep to the MT940 line rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bookkeeping/bank/field86.hpp"

using namespace od::bookkeeping::bank;

namespace {

bool swift_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view(" /-?:().,'+").find(c) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  BankEntry entry;
  entry.customer_reference = "1234567890123456";
  parse_mt86_structured(entry, text);
  const auto out = shorten_mt86(compose_mt86(entry, "EUR"));
  if (out.lines.size() > 6) std::abort();
  for (std::size_t i = 0; i < out.lines.size(); ++i) {
    const auto& line = out.lines[i];
    if (line.empty() || line.size() > 65) std::abort();
    if (i > 0 && (line[0] == ':' || line[0] == '-')) std::abort();
    for (char c : line)
      if (!swift_char(c)) std::abort();
  }
  return 0;
}
