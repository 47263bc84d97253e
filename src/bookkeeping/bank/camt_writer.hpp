// CAMT.053 writer: statements to a camt.053.001.02 document with a fixed layout.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bookkeeping/bank/model.hpp"
#include "common/result.hpp"

namespace od::bookkeeping::bank {

// Indents two spaces per level; depth 1 is the level just below Document.
class XmlWriter {
 public:
  void open(std::string_view name);
  void text(std::string_view name, std::string_view value);
  void close(std::string_view name);
  void amount(std::string_view name, Amount value, std::string_view currency);
  std::string& out() { return out_; }

 private:
  void indent();
  std::string out_;
  int depth_ = 1;
};

std::string xml_escape(std::string_view text);
std::optional<std::string> truncate_chars(std::string_view text, std::size_t n);
std::vector<std::string> remittance_chunks(const std::vector<std::string>& lines);

void write_party(XmlWriter& w, std::string_view element, const OptionalText& name,
                 const OptionalText& town, const OptionalText& id);
void write_account_id(XmlWriter& w, std::string_view id);
void write_camt_entry(XmlWriter& w, const BankEntry& entry, std::string_view statement_currency);

Result<std::string> write_camt053(const std::vector<BankStatement>& statements, std::string_view creation_time,
                                  std::string_view message_stamp, ConversionTally& tally);

}  // namespace od::bookkeeping::bank
