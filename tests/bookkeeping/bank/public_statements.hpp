// The public statement files of other projects under data/public, and what their statements add up to.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bookkeeping/bank/camt_reader.hpp"
#include "bookkeeping/bank/model.hpp"

namespace od::bookkeeping::bank::testing {

inline std::string public_folder() {
  return std::string(OD_SOURCE_DIR) + "/tests/bookkeeping/bank/data/public";
}

// Paths below public_folder(), sorted; every file but the licences and the read-me.
inline std::vector<std::string> public_statement_files() {
  std::vector<std::string> files;
  const std::filesystem::path root = public_folder();
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".sta" || ext == ".xml"))
      files.push_back(std::filesystem::relative(e.path(), root).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

inline std::string public_bytes(const std::string& name) {
  std::ifstream in(public_folder() + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool is_camt(std::string_view text) { return text.find("BkToCstmrStmt") != std::string_view::npos; }

// The statements of a CAMT.053 document, as the conversion reads them.
inline std::vector<BankStatement> camt_statements(const std::string& xml) {
  pugi::xml_document doc;
  std::vector<BankStatement> out;
  if (!doc.load_buffer(xml.data(), xml.size())) return out;
  ConversionTally tally;
  for (auto stmt = child_element(doc.document_element(), "BkToCstmrStmt").first_child(); stmt;
       stmt = stmt.next_sibling())
    if (stmt.type() == pugi::node_element && local_name(stmt) == "Stmt")
      for (auto& s : read_camt_statement(stmt, tally)) out.push_back(std::move(s));
  return out;
}

// What a statement means to a bookkeeper: its booked entries and balances.
struct StatementSums {
  struct Booking {
    BankDate value_date;
    Amount amount = 0;  // signed: + credit, - debit
    bool operator==(const Booking&) const = default;
  };
  std::vector<Booking> bookings;
  Amount net = 0;
  std::optional<StatementBalance> opening, closing, closing_available;
  std::vector<StatementBalance> forward_available;
  bool operator==(const StatementSums&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const StatementBalance& b) {
  return out << b.currency << ' ' << b.amount << ' ' << b.date.year << '-' << b.date.month << '-'
             << b.date.day << (b.intermediate ? " (tussensaldo)" : "");
}

// Failures show the numbers rather than the bytes of the record.
inline void PrintTo(const StatementSums& s, std::ostream* out) {
  *out << s.bookings.size() << " boekingen, netto " << s.net;
  if (s.opening) *out << ", begin " << *s.opening;
  if (s.closing) *out << ", eind " << *s.closing;
}

inline std::vector<StatementSums> sums_of(const std::vector<BankStatement>& statements) {
  std::vector<StatementSums> out;
  for (const auto& s : statements) {
    auto& sums = out.emplace_back();
    for (const auto& e : s.entries) {
      if (e.pending) continue;
      const Amount signed_amount = e.credit ? e.amount : -e.amount;
      sums.bookings.push_back({e.value_date, signed_amount});
      sums.net += signed_amount;
    }
    sums.opening = s.opening;
    sums.closing = s.closing;
    sums.closing_available = s.closing_available;
    sums.forward_available = s.forward_available;
  }
  return out;
}

}  // namespace od::bookkeeping::bank::testing
