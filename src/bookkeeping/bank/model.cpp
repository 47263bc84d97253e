#include "bookkeeping/bank/model.hpp"

#include <ostream>

#include "bookkeeping/bank/text_rules.hpp"

namespace od::bookkeeping::bank {

std::ostream& operator<<(std::ostream& out, const OptionalText& text) {
  return text ? out << '"' << *text << '"' : out << "(absent)";
}

std::optional<Amount> parse_decimal_amount(std::string_view text, char separator) {
  text = trim_space(text);
  const auto sep = text.find(separator);
  std::string_view integer = text.substr(0, sep);
  std::string_view fraction = sep == std::string_view::npos ? std::string_view{} : text.substr(sep + 1);
  if (integer.empty() || !is_ascii_digits(integer)) return std::nullopt;
  if (!fraction.empty() && !is_ascii_digits(fraction)) return std::nullopt;
  if (fraction.size() > 5) return std::nullopt;
  while (integer.size() > 1 && integer.front() == '0') integer.remove_prefix(1);
  if (integer.size() > 13) return std::nullopt;
  Amount value = 0;
  for (char c : integer) value = value * 10 + (c - '0');
  Amount frac = 0;
  for (std::size_t i = 0; i < 5; ++i) frac = frac * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  return value * kAmountScale + frac;
}

std::optional<BankDate> valid_date(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  static constexpr std::uint32_t kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return std::nullopt;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  const std::uint32_t length = month == 2 && leap ? 29 : kLengths[month - 1];
  if (day > length) return std::nullopt;
  return BankDate{year, month, day};
}

std::optional<Amount> checked_add(Amount a, Amount b) {
  Amount sum;
  if (__builtin_add_overflow(a, b, &sum)) return std::nullopt;
  return sum;
}

std::optional<Amount> checked_sub(Amount a, Amount b) {
  Amount difference;
  if (__builtin_sub_overflow(a, b, &difference)) return std::nullopt;
  return difference;
}

std::optional<Amount> booked_net_movement(const BankStatement& statement) {
  Amount net = 0;
  for (const auto& e : statement.entries) {
    if (e.pending) continue;
    auto next = checked_add(net, e.credit ? e.amount : -e.amount);
    if (!next) return std::nullopt;
    net = *next;
  }
  return net;
}

void EntryTotals::add(const BankEntry& e) {
  if (e.pending) return;
  if (e.amount_unsure) ++unsure_amounts;
  auto& sum = e.credit ? credit_sum : debit_sum;
  ++(e.credit ? credit_count : debit_count);
  const auto next_sum = checked_add(sum, e.amount);
  const auto next_net = checked_add(net, e.credit ? e.amount : -e.amount);
  if (!next_sum || !next_net) {
    too_large = true;
    return;
  }
  sum = *next_sum;
  net = *next_net;
}

void EntryTotals::add(const EntryTotals& more) {
  credit_count += more.credit_count;
  debit_count += more.debit_count;
  unsure_amounts += more.unsure_amounts;
  const auto credit = checked_add(credit_sum, more.credit_sum);
  const auto debit = checked_add(debit_sum, more.debit_sum);
  const auto both = checked_add(net, more.net);
  if (more.too_large || !credit || !debit || !both) {
    too_large = true;
    return;
  }
  credit_sum = *credit;
  debit_sum = *debit;
  net = *both;
}

}  // namespace od::bookkeeping::bank
