// Text and amount rules shared by the bank readers and writers: UTF-8 walking, white space,
// the SWIFT X character set, references, statement numbers, currencies and amount printing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "common/unicode.hpp"

#include "bookkeeping/bank/model.hpp"

namespace od::bookkeeping::bank {

// Next code point of UTF-8 text at `pos` (advanced); an invalid byte gives U+FFFD and advances by one.
char32_t next_code_point(std::string_view text, std::size_t& pos);
using od::append_utf8;
std::size_t count_code_points(std::string_view text);
// Byte offset after the first `n` code points (the text's size when it has fewer).
std::size_t code_point_offset(std::string_view text, std::size_t n);

bool is_unicode_space(char32_t cp);
std::string_view trim_space(std::string_view text);
std::string remove_space(std::string_view text);

bool is_iban_shaped(std::string_view text);
// IBAN-shaped with valid check digits.
bool is_valid_iban(std::string_view text);
bool is_bic_shaped(std::string_view text);
bool is_ascii_digits(std::string_view text);

std::string to_swift_charset(std::string_view text);
std::optional<std::string> swift_reference(std::string_view text);
// The digits of each "/"-separated part (the last 5 of longer runs); parts without digits are skipped.
std::vector<std::string> statement_number_part(std::string_view statement_number);
std::string statement_currency(const BankStatement& statement);
unsigned currency_decimals(std::string_view code);
std::string format_amount(std::uint64_t magnitude, unsigned decimals, char separator);
std::uint64_t magnitude(Amount amount);

}  // namespace od::bookkeeping::bank
