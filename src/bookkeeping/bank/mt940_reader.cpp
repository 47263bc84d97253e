#include "bookkeeping/bank/mt940_reader.hpp"

#include <string>

#include "bookkeeping/bank/field86.hpp"
#include "bookkeeping/bank/text_rules.hpp"

namespace od::bookkeeping::bank {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ":NN:" or ":NNA:"; returns the tag length (2 or 3) or 0.
std::size_t tag_length(std::string_view line) {
  if (line.size() < 4 || line[0] != ':' || !is_digit(line[1]) || !is_digit(line[2])) return 0;
  if (line[3] == ':') return 2;
  if (line.size() >= 5 && line[3] >= 'A' && line[3] <= 'Z' && line[4] == ':') return 3;
  return 0;
}

// Yields the fields one at a time. A one-line value is a view into the text; a value with
// continuation lines is copied once, so a large file is never held twice.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : rest_(text) {}

  // The next complete field; its views stay valid until the following call.
  bool next(std::string_view& tag, std::string_view& value) {
    while (!rest_.empty()) {
      const auto lf = rest_.find('\n');
      std::string_view line = rest_.substr(0, lf);
      rest_.remove_prefix(lf == std::string_view::npos ? rest_.size() : lf + 1);
      if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);

      bool skip = false;
      while (line.size() > 2 && line[0] == '{' &&
             (line.starts_with("{1:") || line.starts_with("{2:") || line.starts_with("{4:"))) {
        const auto block = line.find("{4:");
        open_ = false;
        if (block == std::string_view::npos || block + 3 == line.size()) {
          skip = true;
          break;
        }
        line.remove_prefix(block + 3);
      }
      if (skip) continue;

      const std::string_view trimmed = trim_space(line);
      if (trimmed.starts_with("-")) {
        std::string_view after = trimmed;
        while (after.starts_with('-')) after.remove_prefix(1);
        while (after.starts_with('}')) after.remove_prefix(1);
        if (trim_space(after).empty() || trimmed.starts_with("-}")) {
          open_ = false;
          continue;
        }
      }

      if (const auto n = tag_length(line)) {
        const bool had = has_pending_;
        if (had) hand_out(tag, value);
        pending_tag_ = line.substr(1, n);
        pending_value_ = line.substr(n + 2);
        buffered_ = false;
        has_pending_ = open_ = true;
        if (had) return true;
        continue;
      }
      if (open_ && !trimmed.empty()) {
        if (!buffered_) buffer_.assign(pending_value_);
        buffered_ = true;
        buffer_.push_back('\n');
        buffer_.append(line);
      }
    }
    if (!has_pending_) return false;
    hand_out(tag, value);
    has_pending_ = false;
    return true;
  }

  // The text after the current line, for looking ahead.
  std::string_view rest() const { return rest_; }

 private:
  void hand_out(std::string_view& tag, std::string_view& value) {
    tag = pending_tag_;
    if (buffered_) {
      std::swap(buffer_, out_);
      value = out_;
    } else {
      value = pending_value_;
    }
  }

  std::string_view rest_;
  bool open_ = false;
  bool has_pending_ = false;
  bool buffered_ = false;
  std::string_view pending_tag_;
  std::string_view pending_value_;
  std::string buffer_;
  std::string out_;
};

// Entry lines up to the next statement, so the entry list is allocated once.
std::size_t count_entries_ahead(std::string_view text) {
  std::size_t count = 0;
  while (!text.empty() && count < 1000000) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    while (!line.empty() && line[0] == '{' && line.starts_with("{4:")) line.remove_prefix(3);
    if (line.size() >= 4 && line[0] == ':' && line[3] == ':') {
      if (line[1] == '2' && line[2] == '0') break;
      if (line[1] == '6' && line[2] == '1') ++count;
    }
    if (lf == std::string_view::npos) break;
    text.remove_prefix(lf + 1);
  }
  return count;
}

// Byte by byte rather than through a library compare call: it runs several times for every line of a large
// file.
template <std::size_t N>
bool tag_is(std::string_view tag, const char (&name)[N]) {
  if (tag.size() != N - 1) return false;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if (tag[i] != name[i]) return false;
  return true;
}

std::string_view first_line(std::string_view value) { return value.substr(0, value.find('\n')); }

BankAccount read_account(std::string_view value) {
  BankAccount account;
  const auto lf = value.find('\n');
  std::string_view text = trim_space(value.substr(0, lf));
  if (lf != std::string_view::npos) {
    const auto second = trim_space(first_line(value.substr(lf + 1)));
    if (is_bic_shaped(second)) account.servicer_bic = std::string(second);
  }
  if (const auto slash = text.find('/');
      slash != std::string_view::npos && is_bic_shaped(text.substr(0, slash))) {
    account.servicer_bic = std::string(text.substr(0, slash));
    text.remove_prefix(slash + 1);
  }
  std::string id = remove_space(text);
  const auto n = id.size();
  auto cap = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (n > 3 && cap(id[n - 1]) && cap(id[n - 2]) && cap(id[n - 3]) && n >= 4 && is_digit(id[n - 4])) {
    account.currency = id.substr(n - 3);
    id.resize(n - 3);
  }
  account.id = std::move(id);
  return account;
}

// Fills `entry` from a field 61 value; false when the line is not a valid entry.
bool read_entry(std::string_view value, std::string currency, BankEntry& entry) {
  const auto lf = value.find('\n');
  std::string_view line = trim_space(value.substr(0, lf));
  if (lf != std::string_view::npos) {
    std::string supplementary;
    std::string_view rest = value.substr(lf + 1);
    while (true) {
      const auto next = rest.find('\n');
      const auto piece = trim_space(rest.substr(0, next));
      if (!piece.empty()) {
        if (!supplementary.empty()) supplementary.push_back(' ');
        supplementary.append(piece);
      }
      if (next == std::string_view::npos) break;
      rest.remove_prefix(next + 1);
    }
    if (!supplementary.empty()) entry.supplementary_details = std::move(supplementary);
  }

  if (line.size() < 6) return false;
  const auto value_date = parse_yymmdd(line.substr(0, 6));
  if (!value_date) return false;
  entry.value_date = *value_date;
  std::size_t pos = 6;
  if (line.size() >= 10 && is_ascii_digits(line.substr(6, 4))) {
    const std::uint32_t month = static_cast<std::uint32_t>((line[6] - '0') * 10 + (line[7] - '0'));
    const std::uint32_t day = static_cast<std::uint32_t>((line[8] - '0') * 10 + (line[9] - '0'));
    std::int32_t year = value_date->year;
    if (value_date->month == 12 && month == 1) ++year;
    if (value_date->month == 1 && month == 12) --year;
    entry.booking_date = valid_date(year, month, day);
    pos = 10;
  }
  std::string_view rest = line.substr(pos);
  if (rest.starts_with("RC")) {
    entry.credit = false, entry.reversal = true, rest.remove_prefix(2);
  } else if (rest.starts_with("RD")) {
    entry.credit = true, entry.reversal = true, rest.remove_prefix(2);
  } else if (rest.starts_with('C')) {
    entry.credit = true, rest.remove_prefix(1);
  } else if (rest.starts_with('D')) {
    entry.credit = false, rest.remove_prefix(1);
  } else {
    return false;
  }
  if (!rest.empty() && ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z')))
    rest.remove_prefix(1);
  std::size_t run = 0;
  while (run < rest.size() && (is_digit(rest[run]) || rest[run] == ',')) ++run;
  const auto amount = run == 0 ? std::nullopt : parse_decimal_amount(rest.substr(0, run), ',');
  if (!amount) return false;
  entry.amount = *amount;
  rest.remove_prefix(run);
  if (!rest.empty() && (rest[0] == 'S' || rest[0] == 'F' || rest[0] == 'N') &&
      count_code_points(rest.substr(0, 16)) >= 4) {
    const auto four = code_point_offset(rest, 4);
    entry.type_code = std::string(rest.substr(0, four));
    rest.remove_prefix(four);
  }
  if (const auto refs = rest.find("//"); refs != std::string_view::npos) {
    entry.customer_reference = clean_text(rest.substr(0, refs));
    entry.bank_reference = clean_text(rest.substr(refs + 2));
  } else {
    entry.customer_reference = clean_text(rest);
  }
  entry.currency = std::move(currency);
  return true;
}

std::string join_without_separator(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value)
    if (c != '\n') out.push_back(c);
  return out;
}

}  // namespace

std::optional<BankDate> parse_yymmdd(std::string_view text) {
  if (text.size() != 6 || !is_ascii_digits(text)) return std::nullopt;
  auto two = [&](std::size_t i) {
    return static_cast<std::uint32_t>((text[i] - '0') * 10 + (text[i + 1] - '0'));
  };
  const auto yy = static_cast<std::int32_t>(two(0));
  return valid_date(yy < 80 ? 2000 + yy : 1900 + yy, two(2), two(4));
}

std::optional<StatementBalance> parse_mt940_balance(std::string_view text, bool intermediate) {
  text = trim_space(text);
  if (text.size() < 7) return std::nullopt;
  const char mark = text[0];
  if (mark != 'C' && mark != 'D') return std::nullopt;
  const auto date = parse_yymmdd(text.substr(1, 6));
  if (!date) return std::nullopt;
  const std::string_view after_date = text.substr(7);
  // Position 8-10 are three characters, which need not be ASCII.
  if (count_code_points(after_date.substr(0, 12)) < 3) return std::nullopt;
  const auto currency_end = code_point_offset(after_date, 3);
  const auto amount = parse_decimal_amount(after_date.substr(currency_end), ',');
  if (!amount) return std::nullopt;
  return StatementBalance{std::string(after_date.substr(0, currency_end)), mark == 'D' ? -*amount : *amount,
                          *date, intermediate};
}

namespace {

// Statement by statement: a statement is complete when the next ":20:" starts, and is handed over once the
// statement after it shows it is not continued (intermediate balances of one account are joined). Faults in
// the file win over what the receiver refuses, and the first statement without balances is reported only when
// no field of the file is invalid, as a reader of the whole file would. With `read_entries` false an entry
// line only marks its statement as having entries.
Result<void> read_statements(std::string_view text, bool read_entries, const StatementReceiver& receive) {
  std::optional<BankStatement> current;
  std::optional<BankStatement> held;
  std::optional<Error> deferred;  // a statement without balances, or what the receiver refused
  bool without_balances = false;
  bool any = false;

  auto complete = [&](BankStatement&& s) {
    if (s.entries.empty() && s.account.id.empty()) return;
    any = true;
    if (without_balances) return;
    if (!s.opening || !s.closing) {
      deferred = fail("Afschrift " + s.reference + " mist een begin- of eindsaldo (:60F: / :62F:)");
      without_balances = true;
      held.reset();
      return;
    }
    if (held && held->closing->intermediate && s.opening->intermediate && held->account.id == s.account.id) {
      auto& prev = *held;
      for (auto& e : s.entries) prev.entries.push_back(std::move(e));
      for (auto& b : s.forward_available) prev.forward_available.push_back(std::move(b));
      prev.closing = s.closing;
      if (s.closing_available) prev.closing_available = s.closing_available;
      if (s.additional_info) prev.additional_info = s.additional_info;
      return;
    }
    if (held && !deferred) {
      if (auto taken = receive(std::move(*held)); !taken) deferred = fail(taken.error());
    }
    held = std::move(s);
  };

  bool after_entry = false;
  FieldReader reader(text);
  std::string_view tag;
  std::string_view value;
  while (reader.next(tag, value)) {
    if (tag_is(tag, "20")) {
      if (current) complete(std::move(*current));
      current.emplace();
      current->reference = std::string(trim_space(value));
      // The field read last is the one before the current line, so the look-ahead starts with this statement.
      if (read_entries) current->entries.reserve(count_entries_ahead(reader.rest()) + 1);
      after_entry = false;
      continue;
    }
    if (!current) continue;
    auto& s = *current;
    const bool previous_was_entry = after_entry;
    after_entry = false;
    auto raw = [&] { return ":" + std::string(tag) + ":" + std::string(value); };
    if (tag_is(tag, "21")) {
      s.related_reference = clean_reference(value);
    } else if (tag_is(tag, "25") || tag_is(tag, "25P")) {
      s.account = read_account(value);
    } else if (tag_is(tag, "28") || tag_is(tag, "28C")) {
      s.statement_number = clean_reference(value);
    } else if (tag_is(tag, "60F") || tag_is(tag, "60M")) {
      s.opening = parse_mt940_balance(value, tag_is(tag, "60M"));
      if (!s.opening) return fail("Ongeldig beginsaldo: " + raw());
    } else if (tag_is(tag, "62F") || tag_is(tag, "62M")) {
      s.closing = parse_mt940_balance(value, tag_is(tag, "62M"));
      if (!s.closing) return fail("Ongeldig eindsaldo: " + raw());
    } else if (tag_is(tag, "64")) {
      s.closing_available = parse_mt940_balance(value, false);
    } else if (tag_is(tag, "65")) {
      if (auto b = parse_mt940_balance(value, false)) s.forward_available.push_back(*b);
    } else if (tag_is(tag, "61")) {
      if (!read_entries) {
        if (s.entries.empty()) s.entries.emplace_back();
        continue;
      }
      // The currency comes first: it may be taken from the first entry, which must not be this one.
      std::string currency = statement_currency(s);
      if (!read_entry(value, std::move(currency), s.entries.emplace_back()))
        return fail("Ongeldige boekingsregel: " + raw());
      after_entry = true;
    } else if (tag_is(tag, "86") && read_entries) {
      if (previous_was_entry) parse_mt86_structured(s.entries.back(), value);
      else s.additional_info = clean_reference(join_without_separator(value));
    }
  }
  if (current) complete(std::move(*current));

  if (!any) return fail("Geen MT940-afschrift gevonden (velden :20:, :25: en :60F: ontbreken)");
  if (!deferred && held) {
    if (auto taken = receive(std::move(*held)); !taken) deferred = fail(taken.error());
  }
  if (deferred) return *deferred;
  return ok();
}

}  // namespace

Result<void> read_mt940_statements(std::string_view text, const StatementReceiver& receive) {
  return read_statements(text, true, receive);
}

Result<std::vector<std::string>> mt940_statement_references(std::string_view text) {
  std::vector<std::string> references;
  auto read = read_statements(text, false, [&](BankStatement&& s) -> Result<void> {
    references.push_back(std::move(s.reference));
    return ok();
  });
  if (!read) return fail(read.error());
  return references;
}

Result<std::vector<BankStatement>> parse_mt940(std::string_view text) {
  std::vector<BankStatement> statements;
  auto read = read_statements(text, true, [&](BankStatement&& s) -> Result<void> {
    statements.push_back(std::move(s));
    return ok();
  });
  if (!read) return fail(read.error());
  return statements;
}

}  // namespace od::bookkeeping::bank
