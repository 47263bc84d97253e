// MT940 reader: any bytes. What it reads must write to CAMT.053 that is well-formed XML, and the conversion,
// which reads and writes statement by statement, must give the same text or the same error as reading the
// whole file first; what it converts must convert back.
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
  ConversionTally tally;
  auto xml = statements ? write_camt053(*statements, "2024-01-01T00:00:00Z", "20240101000000", tally)
                        : od::Result<std::string>(od::fail(statements.error()));
  if (detect_bank_format(text) == BankFormat::mt940) {
    const auto streamed = convert_bank_statement(bytes, true, "2024-01-01T00:00:00Z", "20240101000000");
    if (streamed.ok() != xml.ok()) std::abort();
    if (streamed.ok() ? streamed->text != *xml : streamed.error() != xml.error()) std::abort();
    // A conversion's result converts back, unless an account number has no character MT940 can carry.
    if (streamed.ok()) {
      const auto back =
          convert_bank_statement(streamed->text, false, "2024-01-01T00:00:00Z", "20240101000000");
      if (!back.ok() && !back.error().ends_with(" heeft geen rekeningnummer")) std::abort();
    }
  }
  if (!xml) return 0;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml->data(), xml->size(), pugi::parse_default, pugi::encoding_utf8)) std::abort();
  return 0;
}
