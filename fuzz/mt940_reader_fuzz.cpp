// MT940 reader: any bytes. What it reads must write to CAMT.053 that is well-formed XML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <pugixml.hpp>

#include "bookkeeping/bank/camt_writer.hpp"
#include "bookkeeping/bank/conversion.hpp"
#include "bookkeeping/bank/mt940_reader.hpp"

using namespace od::bookkeeping::bank;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = decode_statement_text(bytes);
  auto statements = parse_mt940(text);
  if (!statements) return 0;
  ConversionTally tally;
  auto xml = write_camt053(*statements, "2024-01-01T00:00:00Z", "20240101000000", tally);
  if (!xml) return 0;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml->data(), xml->size(), pugi::parse_default, pugi::encoding_utf8)) std::abort();
  return 0;
}
