// CAMT.053 writer: statements to a camt.053.001.02 document with a fixed layout.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  // truncate_chars, counting each text that loses more than blanks and control characters.
  std::optional<std::string> fit(std::string_view text, std::size_t n);
  std::uint64_t shortened() const { return shortened_; }
  std::string& out() { return out_; }

 private:
  std::string_view indent() const;
  std::string out_;
  int depth_ = 1;
  std::uint64_t shortened_ = 0;
};

std::optional<std::string> truncate_chars(std::string_view text, std::size_t n);
std::vector<std::string> remittance_chunks(const std::vector<std::string>& lines);

void write_party(XmlWriter& w, std::string_view element, const OptionalText& name, const OptionalText& town,
                 const OptionalText& id);
void write_account_id(XmlWriter& w, std::string_view id);
void write_camt_entry(XmlWriter& w, const BankEntry& entry, std::string_view statement_currency);

// Writes the document one statement at a time, so a large file never needs all its statements in memory; the
// caller may take out() away between statements. A repeated reference gets the statement number in its Id, so
// the writer is told up front how often each reference occurs in the whole file.
class Camt053Writer {
 public:
  Camt053Writer(std::string_view creation_time, std::string_view message_stamp,
                std::unordered_map<std::string, std::size_t> reference_counts);
  // A refused statement writes nothing.
  Result<void> statement(const BankStatement& statement, ConversionTally& tally);
  // A statement in three steps, for one whose entries are not all in memory: the head from the statement
  // without its entries and the totals of all of them (gives the currency the entries are written in), each
  // entry, the end.
  Result<std::string> statement_head(const BankStatement& statement, const EntryTotals& totals,
                                     ConversionTally& tally);
  void entry(const BankEntry& entry, std::string_view currency);
  void statement_end(const BankStatement& statement);
  std::string finish();
  std::string& out() { return w_.out(); }
  // Texts cut to the format's limits so far; the caller says so.
  std::uint64_t shortened() const { return w_.shortened(); }

 private:
  XmlWriter w_;
  std::string creation_time_;
  std::unordered_map<std::string, std::size_t> reference_counts_;
};

Result<std::string> write_camt053(const std::vector<BankStatement>& statements,
                                  std::string_view creation_time, std::string_view message_stamp,
                                  ConversionTally& tally);

}  // namespace od::bookkeeping::bank
