#include "bookkeeping/bank/mt940_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bookkeeping/bank/field86.hpp"
#include "bookkeeping/bank/text_rules.hpp"

namespace od::bookkeeping::bank {

namespace {

constexpr std::size_t kReferenceLength = 16;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_capital(char c) { return c >= 'A' && c <= 'Z'; }

// ":NN:" or ":NNA:", and the banks' own fields such as ":NS:" with capitals where the digits stand; returns
// the tag length (2 or 3) or 0.
std::size_t tag_length(std::string_view line) {
  auto tag_char = [](char c) { return is_digit(c) || is_capital(c); };
  if (line.size() < 4 || line[0] != ':' || !tag_char(line[1]) || !tag_char(line[2])) return 0;
  if (line[3] == ':') return 2;
  if (line.size() >= 5 && is_capital(line[3]) && line[4] == ':') return 3;
  return 0;
}

// Six digits YYMMDD as numbers, not yet checked as a date; years 80-99 are 1980-1999.
std::optional<BankDate> yymmdd_numbers(std::string_view text) {
  if (text.size() != 6 || !is_ascii_digits(text)) return std::nullopt;
  auto two = [&](std::size_t i) {
    return static_cast<std::uint32_t>((text[i] - '0') * 10 + (text[i + 1] - '0'));
  };
  const auto yy = static_cast<std::int32_t>(two(0));
  return BankDate{yy < 80 ? 2000 + yy : 1900 + yy, two(2), two(4)};
}

// The fields of a statement and of an interim report; any other tag, of letters or digits, is a bank's own.
bool is_standard_tag(std::string_view tag) {
  static constexpr std::string_view kTags[] = {"20",  "21",  "25", "25P", "28", "28C", "60F", "60M", "61",
                                               "62F", "62M", "64", "65",  "86", "13D", "34F", "90C", "90D"};
  return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

// A line in field 86 that starts with a number no statement field has is the description's own text, cut at a
// colon (a time "16:26:37" wrapped before ":26:").
bool wraps_in_description(std::string_view open_tag, std::string_view line, std::size_t tag_size) {
  if (open_tag != "86" || tag_size != 2 || !is_digit(line[1]) || !is_digit(line[2])) return false;
  static constexpr std::string_view kFieldNumbers[] = {"13", "20", "21", "25", "28", "34", "60",
                                                       "61", "62", "64", "65", "86", "90"};
  for (auto n : kFieldNumbers)
    if (line.substr(1, 2) == n) return false;
  return true;
}

// Yields the fields one at a time. A one-line value is a view into the text; a value with
// continuation lines is copied once, so a large file is never held twice.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : rest_(text), decided_until_(text.data()) {}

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
      // A hyphen the bank wrapped onto a line of its own within the description ("MND", "-", "EV01" in ING's
      // exports) is text when the statement goes on after it; else it ends the message.
      const bool wrapped_hyphen = trimmed == "-" && open_ && pending_tag_ == "86" && !message_follows();
      if (!wrapped_hyphen && trimmed.starts_with("-")) {
        std::string_view after = trimmed;
        while (after.starts_with('-')) after.remove_prefix(1);
        while (after.starts_with('}')) after.remove_prefix(1);
        after = trim_space(after);
        // ING's and Van Lanschot's envelope ("0000 01INGBNL2AXXXX00001", "940 00") ends a message with
        // "-XXX".
        const bool envelope_end = !after.empty() && after.find_first_not_of('X') == std::string_view::npos;
        if (after.empty() || envelope_end || trimmed.starts_with("-}")) {
          open_ = false;
          continue;
        }
      }

      if (const auto n = tag_length(line);
          n && !(open_ && (wraps_in_description(pending_tag_, line, n) || continues_subfield(line, n)))) {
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
  // A German field 86 cut right after a sub-field's mark ("…?21", then ":KO:NR:401113172APRIL 2021?30…" in
  // Deutsche Bank's exports): the next line is that sub-field's text, though it looks like a bank's own
  // field.
  bool continues_subfield(std::string_view line, std::size_t n) const {
    if (pending_tag_ != "86" || is_standard_tag(line.substr(1, n))) return false;
    std::string_view last = buffered_ ? std::string_view(buffer_) : pending_value_;
    if (const auto lf = last.rfind('\n'); lf != std::string_view::npos) last.remove_prefix(lf + 1);
    last = trim_space(last);
    return last.size() >= 3 && last[last.size() - 3] == '?' && is_digit(last[last.size() - 2]) &&
           is_digit(last.back());
  }

  // Whether the text after the current line starts a new message: a block, a field 20, or nothing more. The
  // answer holds up to the field that decided it, so a run of such lines is looked through once.
  bool message_follows() {
    if (rest_.data() < decided_until_) return message_follows_;
    std::string_view ahead = rest_;
    while (!ahead.empty()) {
      const auto lf = ahead.find('\n');
      const std::string_view line = ahead.substr(0, lf);
      const auto n = tag_length(line);
      if (line.starts_with('{') || (n && !wraps_in_description("86", line, n))) {
        decided_until_ = line.data();
        return message_follows_ = line.starts_with('{') || line.substr(1, n) == "20";
      }
      if (lf == std::string_view::npos) break;
      ahead.remove_prefix(lf + 1);
    }
    decided_until_ = rest_.data() + rest_.size();
    return message_follows_ = true;
  }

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
  const char* decided_until_;  // message_follows_ holds while the text left starts before this
  bool message_follows_ = true;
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

// A value date as banks that count interest in months of 30 days write it: a day past the month's end (30
// February, 31 April) is the month's last day. `past_end` tells that it was moved.
std::optional<BankDate> value_date_of(std::string_view yymmdd, bool& past_end) {
  past_end = false;
  const auto d = yymmdd_numbers(yymmdd);
  if (!d) return std::nullopt;
  if (auto date = valid_date(d->year, d->month, d->day)) return date;
  if (d->month < 1 || d->month > 12 || d->day < 29 || d->day > 31) return std::nullopt;
  for (std::uint32_t last = 30; last >= 28; --last)
    if (auto date = valid_date(d->year, d->month, last)) {
      past_end = true;
      return date;
    }
  return std::nullopt;
}

// Fills `entry` from a field 61 value; false when the line is not a valid entry. `past_end` tells that the
// value date lay past the end of its month.
bool read_entry(std::string_view value, std::string currency, BankEntry& entry, bool& past_end) {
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
  const auto value_date = value_date_of(line.substr(0, 6), past_end);
  if (!value_date) return false;
  entry.value_date = *value_date;
  std::size_t pos = 6;
  if (line.size() >= 10 && line.substr(6, 4) == "    ") {
    // Some banks pad the optional entry date with blanks.
    pos = 10;
  } else if (line.size() >= 10 && is_ascii_digits(line.substr(6, 4))) {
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
  entry.amount_unsure = rest.substr(0, run).find(',') == std::string_view::npos;
  rest.remove_prefix(run);
  // Commerzbank puts a blank between the amount and the transaction type ("D12,35 NRTIKREF+").
  if (rest.size() >= 5 && rest[0] == ' ' && (rest[1] == 'S' || rest[1] == 'F' || rest[1] == 'N') &&
      std::all_of(rest.begin() + 2, rest.begin() + 5, [](char c) { return is_capital(c) || is_digit(c); }))
    rest.remove_prefix(1);
  // Penta and other banks on Solaris leave the type out and write only "NONREF" after the amount: that is
  // no type "NONR" with a reference "EF".
  const bool only_nonref = rest == "NONREF" || rest.starts_with("NONREF//");
  if (!only_nonref && !rest.empty() && (rest[0] == 'S' || rest[0] == 'F' || rest[0] == 'N') &&
      count_code_points(rest.substr(0, 16)) >= 4) {
    const auto four = code_point_offset(rest, 4);
    entry.type_code = std::string(rest.substr(0, four));
    rest.remove_prefix(four);
  }
  const auto refs = rest.find("//");
  std::string_view customer = rest.substr(0, refs);
  // The reference holds at most 16 characters. Some banks write the counter account in its place and the
  // counterparty's name after it (older Rabobank exports): that text is no reference.
  if (const auto cut = code_point_offset(customer, kReferenceLength); cut < customer.size()) {
    std::string beyond(trim_space(customer.substr(cut)));
    if (entry.supplementary_details) beyond += " " + entry.supplementary_details.str();
    if (!trim_space(beyond).empty()) entry.supplementary_details = std::move(beyond);
    customer = customer.substr(0, cut);
  }
  // German banks label the customer reference as in field 86 ("KREF+…"); the label alone is no reference.
  if (customer.starts_with("KREF+")) customer.remove_prefix(5);
  entry.customer_reference = clean_text(customer);
  if (refs != std::string_view::npos) entry.bank_reference = clean_text(rest.substr(refs + 2));
  entry.currency = std::move(currency);
  return true;
}

}  // namespace

std::optional<BankDate> parse_yymmdd(std::string_view text) {
  const auto d = yymmdd_numbers(text);
  return d ? valid_date(d->year, d->month, d->day) : std::nullopt;
}

std::optional<StatementBalance> parse_mt940_balance(std::string_view text, bool intermediate) {
  text = trim_space(text);
  if (text.size() < 7) return std::nullopt;
  const char mark = text[0];
  if (mark != 'C' && mark != 'D') return std::nullopt;
  const auto date = parse_yymmdd(text.substr(1, 6));
  if (!date) return std::nullopt;
  std::string_view rest = text.substr(7);
  // A currency is three letters. Some banks leave it out, and the amount follows the date; the caller then
  // takes the statement's currency.
  std::string currency;
  if (!rest.empty() && !is_digit(rest[0])) {
    if (rest.size() < 3) return std::nullopt;
    for (char c : rest.substr(0, 3)) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!is_capital(c)) return std::nullopt;
      currency.push_back(c);
    }
    rest.remove_prefix(3);
  }
  const auto amount = parse_decimal_amount(rest, ',');
  if (!amount) return std::nullopt;
  return StatementBalance{std::move(currency), mark == 'D' ? -*amount : *amount, *date, intermediate};
}

namespace {

// What the reader notes about the statement being read, beyond the statement itself.
struct StatementNotes {
  std::string balance_without_currency;  // the first balance field naming no currency, as written
  bool interim_fields = false;           // fields of an MT942 interim report (13D, 34F, 90C, 90D)
  std::uint64_t value_dates_past_month_end = 0;
  std::uint64_t non_standard_fields = 0;
  std::vector<std::string> non_standard_tags;
};

// A balance without currency takes the statement's: the account's, else that of another balance.
Result<void> complete_currencies(BankStatement& s, const StatementNotes& notes) {
  if (notes.balance_without_currency.empty()) return ok();
  std::optional<std::string> known = s.account.currency;
  for (const auto* b : {&s.opening, &s.closing, &s.closing_available})
    if (!known && *b && !(*b)->currency.empty()) known = (*b)->currency;
  for (const auto& b : s.forward_available)
    if (!known && !b.currency.empty()) known = b.currency;
  if (!known)
    return fail("Het saldo " + notes.balance_without_currency + " in afschrift " + s.reference +
                " noemt geen valuta, en het afschrift noemt er ook elders geen");
  for (auto* b : {&s.opening, &s.closing, &s.closing_available})
    if (*b && (*b)->currency.empty()) (*b)->currency = *known;
  for (auto& b : s.forward_available)
    if (b.currency.empty()) b.currency = *known;
  for (auto& e : s.entries)
    if (e.currency.empty()) e.currency = *known;
  return ok();
}

// Which balance a statement lacks, and by its number which statement it is: the statements of a file often
// share one reference ("STARTUMS", "0000000000").
std::string missing_balance_text(const BankStatement& s) {
  std::string text = "Afschrift " + s.reference;
  if (s.statement_number) text += " (nummer " + *s.statement_number + ")";
  if (!s.opening && !s.closing) return text + " mist een begin- en eindsaldo (:60F: en :62F:)";
  return text + (s.opening ? " mist een eindsaldo (:62F:)" : " mist een beginsaldo (:60F:)");
}

std::string dutch_date(const BankDate& d) {
  char out[32];
  std::snprintf(out, sizeof out, "%02u-%02u-%04d", d.day, d.month, d.year);
  return out;
}

// A statement left out of a file that is read on: which one it is (its number, account and a date, since the
// statements of a file often share one reference), what it lacks and how much of it is not shown.
std::string left_out_text(const BankStatement& s, std::uint64_t entries,
                          const std::optional<BankDate>& first) {
  std::vector<std::string> which;
  if (s.statement_number) which.push_back("nummer " + *s.statement_number);
  if (!s.account.id.empty()) which.push_back("rekening " + s.account.id);
  if (s.opening) which.push_back("beginsaldo per " + dutch_date(s.opening->date));
  else if (s.closing) which.push_back("eindsaldo per " + dutch_date(s.closing->date));
  else if (first) which.push_back("eerste boeking op " + dutch_date(*first));
  std::string text = "Afschrift " + s.reference;
  for (std::size_t i = 0; i < which.size(); ++i) text += (i == 0 ? " (" : ", ") + which[i];
  if (!which.empty()) text += ")";
  if (!s.opening && !s.closing) text += " mist een begin- en eindsaldo (:60F: en :62F:)";
  else text += s.opening ? " mist een eindsaldo (:62F:)" : " mist een beginsaldo (:60F:)";
  return text + "; dat afschrift is weggelaten (" +
         (entries == 0   ? std::string("geen boekingen")
          : entries == 1 ? std::string("1 boeking")
                         : std::to_string(entries) + " boekingen") +
         "), de andere afschriften zijn gelezen";
}

// How many of a statement's amounts written without a decimal comma stay unsure. Where it has only one and
// its balances agree to the cent, that amount is the only one that closes them: it is what the bank meant.
std::uint64_t settle_unsure_amounts(BankStatement& s, const EntryTotals& handed) {
  EntryTotals totals = handed;
  for (const auto& e : s.entries) totals.add(e);
  if (totals.unsure_amounts != 1 || totals.too_large || s.opening->currency != s.closing->currency)
    return totals.unsure_amounts;
  const auto closes = checked_add(s.opening->amount, totals.net);
  if (!closes || *closes != s.closing->amount) return 1;
  for (auto& e : s.entries) e.amount_unsure = false;
  return 0;
}

void add_notes(ConversionTally* tally, const StatementNotes& notes) {
  if (!tally) return;
  tally->value_dates_past_month_end += notes.value_dates_past_month_end;
  tally->non_standard_fields += notes.non_standard_fields;
  for (const auto& tag : notes.non_standard_tags)
    if (std::find(tally->non_standard_tags.begin(), tally->non_standard_tags.end(), tag) ==
        tally->non_standard_tags.end())
      tally->non_standard_tags.push_back(tag);
}

// How a reading hands over what it read. By default each statement comes whole. With `entries` each entry is
// handed over once complete and not kept; with `heads` the statements come without entries, with their totals
// and the parts of the text that hold them.
struct ReadMode {
  bool read_entries = true;  // false: an entry line only marks its statement as having entries
  Unbalanced unbalanced = Unbalanced::refuse;
  const EntryReceiver* entries = nullptr;
  const HeadReceiver* heads = nullptr;
  bool streams() const { return entries || heads; }
};

// One statement as read so far: with its entries, or with their totals when they are handed over one by one.
struct Piece {
  BankStatement s;
  EntryTotals totals;
  std::vector<std::string_view> parts;
  bool handed_entries = false;
  std::optional<BankDate> first_entry_date;  // kept when its entries are handed over one by one
  bool has_entries() const { return handed_entries || !s.entries.empty(); }
};

// Statement by statement: a statement is complete when the next ":20:" starts, and is handed over once the
// statement after it shows it is not continued (intermediate balances of one account are joined). Faults in
// the file win over what the receiver refuses, and the first statement without balances is reported only when
// no field of the file is invalid, as a reader of the whole file would.
Result<void> read_statements(std::string_view text, const ReadMode& mode, const StatementReceiver& receive,
                             ConversionTally* tally) {
  std::optional<Piece> current;
  const char* current_start = nullptr;
  StatementNotes notes;
  std::optional<Piece> held;
  std::optional<Error> deferred;  // a statement without balances, or what the receiver refused
  bool without_balances = false;
  // A statement left out for lack of a balance, the first one: the error when nothing else is read.
  std::optional<std::string> first_left_out;
  bool sound = false;  // a statement with both balances was read
  bool any = false;
  bool interim = false;

  auto hand_over = [&](Piece&& p) -> Result<void> {
    if (mode.heads) return (*mode.heads)(StatementHead{std::move(p.s), p.totals, std::move(p.parts)});
    return receive(std::move(p.s));
  };
  // Only a fault of the file itself is returned; the rest is deferred.
  auto complete = [&](Piece&& p, const char* end) -> Result<void> {
    p.parts.push_back(text.substr(current_start - text.data(), end - current_start));
    auto& s = p.s;
    // An MT942 interim report between the statements: the day's statement carries its entries.
    if (notes.interim_fields && !s.opening && !s.closing) {
      if (tally) ++tally->interim_reports;
      interim = true;
      return ok();
    }
    if (!p.has_entries() && s.account.id.empty()) return ok();
    any = true;
    if (auto currencies = complete_currencies(s, notes); !currencies) return currencies;
    if (without_balances) return ok();
    if (!s.opening || !s.closing) {
      // Only where the statement before it is whole: one that runs on (an intermediate closing balance)
      // into this one would be shown without its rest.
      if (mode.unbalanced == Unbalanced::leave_out && !(held && held->s.closing->intermediate)) {
        if (!first_left_out) first_left_out = missing_balance_text(s);
        const auto entries = p.totals.credit_count + p.totals.debit_count + s.entries.size();
        if (tally) tally->left_out_statements.push_back(left_out_text(s, entries, p.first_entry_date));
        return ok();
      }
      held.reset();
      deferred = fail(missing_balance_text(s));
      without_balances = true;
      return ok();
    }
    sound = true;
    add_notes(tally, notes);
    if (const auto unsure = settle_unsure_amounts(s, p.totals); tally) tally->unsure_amounts += unsure;
    if (held && held->s.closing->intermediate && s.opening->intermediate &&
        held->s.account.id == s.account.id) {
      auto& prev = held->s;
      for (auto& e : s.entries) prev.entries.push_back(std::move(e));
      for (auto& b : s.forward_available) prev.forward_available.push_back(std::move(b));
      prev.closing = s.closing;
      if (s.closing_available) prev.closing_available = s.closing_available;
      if (s.additional_info) prev.additional_info = s.additional_info;
      held->totals.add(p.totals);
      held->handed_entries = held->handed_entries || p.handed_entries;
      for (auto part : p.parts) held->parts.push_back(part);
      return ok();
    }
    if (held && !deferred) {
      if (auto taken = hand_over(std::move(*held)); !taken) deferred = fail(taken.error());
    }
    held = std::move(p);
    return ok();
  };

  bool after_entry = false;
  std::optional<std::string> entry_description;  // the description of the entry read last, while it runs on
  // Fields 86 that run on are read once, after the last of them: read again at each, a file of many would
  // take time growing with the square of their number.
  bool description_grown = false;
  auto read_grown_description = [&] {
    if (!description_grown) return;
    description_grown = false;
    auto& entry = current->s.entries.back();
    entry.details.clear();
    entry.additional_info.reset();
    read_mt86_text(entry, *entry_description);
  };
  // The entry read last is complete once another entry or statement starts.
  auto hand_over_entry = [&]() -> Result<void> {
    if (!mode.streams() || !current || current->s.entries.empty()) return ok();
    BankEntry entry = std::move(current->s.entries.back());
    current->s.entries.clear();
    current->totals.add(entry);
    current->handed_entries = true;
    return mode.entries ? (*mode.entries)(std::move(entry)) : ok();
  };
  FieldReader reader(text);
  std::string_view tag;
  std::string_view value;
  while (reader.next(tag, value)) {
    if (tag_is(tag, "20")) {
      read_grown_description();
      if (auto handed = hand_over_entry(); !handed) return handed;
      // The tag is a view into the text, just after the line's colon.
      const char* start = tag.data() - 1;
      if (current)
        if (auto done = complete(std::move(*current), start); !done) return done;
      current.emplace();
      current_start = start;
      notes = {};
      current->s.reference = std::string(trim_space(value));
      // The field read last is the one before the current line, so the look-ahead starts with this statement.
      if (mode.read_entries && !mode.streams())
        current->s.entries.reserve(count_entries_ahead(reader.rest()) + 1);
      after_entry = false;
      entry_description.reset();
      continue;
    }
    if (!current) continue;
    auto& s = current->s;
    // A bank's own field is left out; it does not stand between an entry and its description.
    if (!is_standard_tag(tag)) {
      if (!trim_space(value).empty()) {
        ++notes.non_standard_fields;
        const std::string name = ":" + std::string(tag) + ":";
        if (std::find(notes.non_standard_tags.begin(), notes.non_standard_tags.end(), name) ==
            notes.non_standard_tags.end())
          notes.non_standard_tags.push_back(name);
      }
      continue;
    }
    const bool previous_was_entry = after_entry;
    after_entry = false;
    const bool continues_description = tag_is(tag, "86") && entry_description.has_value();
    if (!continues_description) {
      read_grown_description();
      entry_description.reset();
    }
    auto raw = [&] { return ":" + std::string(tag) + ":" + std::string(value); };
    // A balance without currency is completed when the statement is.
    auto balance = [&](bool intermediate) {
      auto b = parse_mt940_balance(value, intermediate);
      if (b && b->currency.empty() && notes.balance_without_currency.empty())
        notes.balance_without_currency = raw();
      return b;
    };
    if (tag_is(tag, "21")) {
      s.related_reference = clean_reference(value);
    } else if (tag_is(tag, "25") || tag_is(tag, "25P")) {
      s.account = read_account(value);
    } else if (tag_is(tag, "28") || tag_is(tag, "28C")) {
      s.statement_number = clean_reference(value);
    } else if (tag_is(tag, "60F") || tag_is(tag, "60M")) {
      s.opening = balance(tag_is(tag, "60M"));
      if (!s.opening) return fail("Ongeldig beginsaldo: " + raw());
    } else if (tag_is(tag, "62F") || tag_is(tag, "62M")) {
      s.closing = balance(tag_is(tag, "62M"));
      if (!s.closing) return fail("Ongeldig eindsaldo: " + raw());
    } else if (tag_is(tag, "64")) {
      s.closing_available = balance(false);
    } else if (tag_is(tag, "65")) {
      if (auto b = balance(false)) s.forward_available.push_back(*b);
    } else if (tag_is(tag, "61")) {
      if (!mode.read_entries) {
        if (s.entries.empty()) s.entries.emplace_back();
        continue;
      }
      if (auto handed = hand_over_entry(); !handed) return handed;
      // The currency comes first: it may be taken from the first entry, which must not be this one.
      std::string currency = statement_currency(s);
      bool past_end = false;
      if (!read_entry(value, std::move(currency), s.entries.emplace_back(), past_end))
        return fail("Ongeldige boekingsregel: " + raw());
      if (!current->first_entry_date) current->first_entry_date = s.entries.back().value_date;
      if (past_end) ++notes.value_dates_past_month_end;
      after_entry = true;
    } else if (tag_is(tag, "86") && mode.read_entries) {
      if (continues_description) {
        // Several fields 86 after one entry (older Rabobank exports) are one description, read whole.
        const auto more = join_description_lines(value);
        if (!entry_description->empty() && !more.empty()) *entry_description += ' ';
        *entry_description += more;
        description_grown = true;
      } else if (previous_was_entry) {
        entry_description = join_description_lines(value);
        read_mt86_text(s.entries.back(), *entry_description);
      } else if (auto info = clean_reference(join_description_lines(value))) {
        // Each field 86 of the statement itself is kept, in order: some banks give the account's IBAN, their
        // code and their address in fields of their own before the first entry.
        s.additional_info = s.additional_info ? *s.additional_info + ' ' + *info : std::move(*info);
      }
    } else if (tag_is(tag, "13D") || tag_is(tag, "34F") || tag_is(tag, "90C") || tag_is(tag, "90D")) {
      notes.interim_fields = true;
    }
  }
  read_grown_description();
  if (auto handed = hand_over_entry(); !handed) return handed;
  if (current)
    if (auto done = complete(std::move(*current), text.data() + text.size()); !done) return done;

  if (!any) {
    if (interim) return fail("Dit is een MT942-tussentijds rapport, geen dagafschrift");
    return fail("Geen MT940-afschrift gevonden (velden :20:, :25: en :60F: ontbreken)");
  }
  if (!deferred && held) {
    if (auto taken = hand_over(std::move(*held)); !taken) deferred = fail(taken.error());
  }
  if (deferred) return *deferred;
  if (!sound && first_left_out) return fail(*first_left_out);
  return ok();
}

}  // namespace

Result<void> read_mt940_statements(std::string_view text, const StatementReceiver& receive,
                                   ConversionTally* tally) {
  return read_statements(text, {}, receive, tally);
}

Result<void> read_mt940_shown(std::string_view text, const StatementReceiver& receive,
                              ConversionTally& tally) {
  return read_statements(text, {.unbalanced = Unbalanced::leave_out}, receive, &tally);
}

Result<void> read_mt940_heads(std::string_view text, const HeadReceiver& receive, ConversionTally* tally,
                              Unbalanced unbalanced) {
  return read_statements(text, {.unbalanced = unbalanced, .heads = &receive}, nullptr, tally);
}

Result<void> read_mt940_entries(std::string_view part, const EntryReceiver& receive) {
  return read_statements(
      part, {.entries = &receive}, [](BankStatement&&) { return ok(); }, nullptr);
}

Result<std::vector<std::string>> mt940_statement_references(std::string_view text, Unbalanced unbalanced) {
  std::vector<std::string> references;
  auto read = read_statements(
      text, {.read_entries = false, .unbalanced = unbalanced},
      [&](BankStatement&& s) -> Result<void> {
        references.push_back(std::move(s.reference));
        return ok();
      },
      nullptr);
  if (!read) return fail(read.error());
  return references;
}

Result<std::vector<BankStatement>> parse_mt940(std::string_view text, ConversionTally* tally) {
  std::vector<BankStatement> statements;
  auto read = read_statements(
      text, {},
      [&](BankStatement&& s) -> Result<void> {
        statements.push_back(std::move(s));
        return ok();
      },
      tally);
  if (!read) return fail(read.error());
  return statements;
}

}  // namespace od::bookkeeping::bank
