// Small statements built in code, shared by the writer tests.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

#include "bookkeeping/bank/model.hpp"

namespace od::bookkeeping::bank::testing {

inline std::string read_data(const std::string& name) {
  std::ifstream in(std::string(OD_SOURCE_DIR) + "/tests/bookkeeping/bank/data/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline BankEntry entry(Amount amount, bool credit, BankDate value,
                       std::optional<BankDate> booking = std::nullopt) {
  BankEntry e;
  e.currency = "EUR";
  e.amount = amount;
  e.credit = credit;
  e.value_date = value;
  e.booking_date = booking;
  return e;
}

inline BankStatement statement(std::string reference, std::optional<Amount> opening,
                               std::optional<Amount> closing) {
  BankStatement s;
  s.reference = std::move(reference);
  s.account.id = "NL00BANK0123456789";
  s.account.currency = "EUR";
  if (opening) s.opening = StatementBalance{"EUR", *opening, {2024, 1, 1}, false};
  if (closing) s.closing = StatementBalance{"EUR", *closing, {2024, 1, 31}, false};
  return s;
}

// One credit of 1,00 with one detail, for tests that vary a single field of it.
inline BankStatement one_payment() {
  auto s = statement("R", 0, 100000);
  s.entries = {entry(100000, true, {2024, 1, 2})};
  s.entries[0].details.emplace_back().remittance_lines = {"Factuur 1"};
  return s;
}

}  // namespace od::bookkeeping::bank::testing
