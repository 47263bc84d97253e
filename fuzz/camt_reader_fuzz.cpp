// CAMT.053 reader: any bytes through the conversion to MT940, and every Stmt element read directly.
// An MT940 result must read back with the same number of booked entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "bookkeeping/bank/camt_reader.hpp"
#include "bookkeeping/bank/conversion.hpp"
#include "bookkeeping/bank/mt940_reader.hpp"
#include "bookkeeping/bank/mt940_writer.hpp"

using namespace od::bookkeeping::bank;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)convert_bank_statement(bytes, false, "2024-01-01T00:00:00Z", "20240101000000");

  std::string text = decode_statement_text(bytes);
  pugi::xml_document doc;
  if (!doc.load_buffer_inplace(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) return 0;
  std::vector<BankStatement> statements;
  ConversionTally tally;
  // Every Stmt element at any depth, walked without recursion.
  for (pugi::xml_node node = doc.first_child(); node;) {
    if (node.type() == pugi::node_element && local_name(node) == "Stmt")
      for (auto& s : read_camt_statement(node, tally)) statements.push_back(std::move(s));
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && !node.next_sibling()) node = node.parent();
    if (node) node = node.next_sibling();
  }
  if (statements.empty()) return 0;
  auto mt940 = write_mt940(statements, tally);
  if (!mt940) return 0;
  std::size_t booked = 0;
  for (const auto& s : statements)
    for (const auto& e : s.entries) booked += e.pending ? 0 : 1;
  auto back = parse_mt940(*mt940);
  if (!back) std::abort();
  std::size_t read = 0;
  for (const auto& s : *back) read += s.entries.size();
  if (read != booked) std::abort();
  return 0;
}
