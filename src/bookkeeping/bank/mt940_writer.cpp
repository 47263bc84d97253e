/*
 * Turns bank statements into MT940 text, one message per statement, all appended to a single
 * growing string. For each statement it first sets pending entries aside, requires one currency,
 * and settles both balances, computing a missing one from the booked entries. Then the lines
 * follow in field order: references, account, number, opening balance, entries with their
 * descriptions, closing balances, closing text. The description fields of an entry pass through
 * three repairs before they are cut to lines. Details that are dropped or replaced are mostly
 * counted in the caller's tally, while a statement that cannot be expressed fails the whole call,
 * so no partial text comes back.
 */
#include "bookkeeping/bank/mt940_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "bookkeeping/bank/field86.hpp"
#include "bookkeeping/bank/text_rules.hpp"

namespace od::bookkeeping::bank {

namespace {

constexpr std::string_view kCrlf = "\r\n";

// Keeps the last two digits and pads with a zero: 7 gives "07", and 123 would give "23".
void append_two(std::string& out, unsigned v) {
  out.push_back(static_cast<char>('0' + v / 10 % 10));
  out.push_back(static_cast<char>('0' + v % 10));
}

// The century is lost: 2024 becomes "24". Adding 100 before the second modulo keeps a negative
// year from yielding a negative remainder, which the unsigned cast would turn into a huge number.
void append_yymmdd(std::string& out, const BankDate& d) {
  const int yy = ((d.year % 100) + 100) % 100;
  append_two(out, static_cast<unsigned>(yy));
  append_two(out, d.month);
  append_two(out, d.day);
}

// The decimal comma is obligatory in MT940, also without decimals: "500" is written as "500,".
std::string mt940_amount(std::uint64_t value, std::string_view currency) {
  std::string text = format_amount(value, currency_decimals(currency), ',');
  if (text.find(',') == std::string::npos) text.push_back(',');
  return text;
}

// A currency goes into a balance line as it is, so anything but three capitals could break the line.
bool valid_currency(std::string_view c) {
  // The length is tested first, so the index reads stay in bounds; an empty currency and "eur"
  // both fail.
  return c.size() == 3 && c[0] >= 'A' && c[0] <= 'Z' && c[1] >= 'A' && c[1] <= 'Z' && c[2] >= 'A' &&
         c[2] <= 'Z';
}

// The booking date where there is one, else the value date. Used to date a balance that had to be
// computed. The result refers into the entry, so it must not outlive it.
const BankDate& entry_date(const BankEntry& e) { return e.booking_date ? *e.booking_date : e.value_date; }

// Goes from the most specific source to the least: the entry's own code, a proprietary code
// already shaped like an MT940 type, the bank transaction code, and finally "NMSC", so the result
// is never missing.
std::string type_code(const BankEntry& e) {
  if (e.type_code) return e.type_code.str();
  if (e.proprietary_code) {
    const auto& code = e.proprietary_code->code;
    auto cap_or_digit = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    if (code.size() == 4 && (code[0] == 'F' || code[0] == 'N' || code[0] == 'S') && cap_or_digit(code[1]) &&
        cap_or_digit(code[2]) && cap_or_digit(code[3]))
      return code;
  }
  if (!e.bank_transaction_code) return "NMSC";
  const auto& sub = e.bank_transaction_code->subfamily;
  const auto& fam = e.bank_transaction_code->family;
  // The subfamily goes before the family because it says more: family RCDT with subfamily RRTN
  // gives "NRTI", not "NTRF".
  if (sub.size() == 4) {
    for (auto c : {"RRTN", "RPCR", "UPDD", "PRDD", "ARET", "AREV"})
      if (sub == c) return "NRTI";
    for (auto c : {"CHRG", "COMM", "FEES"})
      if (sub == c) return "NCHG";
    if (sub == "INTR") return "NINT";
  }
  if (fam.size() == 4) {
    for (auto c : {"RCDT", "ICDT", "RRCT", "IRCT"})
      if (fam == c) return "NTRF";
    if (fam == "RDDT" || fam == "IDDT") return "NDDT";
    if (fam == "RCHQ" || fam == "ICHQ") return "NCHK";
    if (fam == "FORX") return "NFEX";
  }
  return "NMSC";
}

// First field with this code, or end(). An insert into the vector invalidates the iterator.
std::vector<Mt86SubField>::iterator field(std::vector<Mt86SubField>& fields, std::string_view code) {
  return std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.code == code; });
}

// REMI holds either free text or a creditor reference. Where a payment has both, the text stays in REMI and
// the reference goes to the codes Rabobank writes it in ("/CDTRREFTP//CD/SCOR/ISSR/CUR/CDTRREF/…/"), so
// neither is lost.
void keep_text_beside_reference(std::vector<Mt86SubField>& fields, const BankEntry& e) {
  // With several details there is no single text or reference to pair, so a batch entry is left as
  // composed.
  if (e.details.size() != 1) return;
  const auto& d = e.details.front();
  if (!d.creditor_reference || d.remittance_lines.empty()) return;
  std::string text;
  for (const auto& line : d.remittance_lines) {
    if (!text.empty()) text.push_back(' ');
    text += line;
  }
  text = to_swift_charset(text);
  const auto remi = field(fields, "REMI");
  if (text.empty() || remi == fields.end()) return;
  // Must precede the insert, which may move the vector's storage and leave `remi` dangling. The
  // second insert therefore builds on the iterator returned by the first, giving the order REMI,
  // CDTRREFTP, CDTRREF.
  remi->value = "USTD//" + text;
  const auto& ref = *d.creditor_reference;
  const auto at =
      fields.insert(remi + 1, {"CDTRREFTP", "/CD/SCOR/ISSR/" + to_swift_charset(ref.issuer.value_or("CUR"))});
  fields.insert(at + 1, {"CDTRREF", to_swift_charset(ref.reference)});
}

// ING masks part of the other party's account ("NL71ABNA0841238***"). The MT940 character set has no "*":
// dropping it would leave "NL71ABNA0841238", which reads back as a valid-looking, shorter IBAN. Each
// character the set cannot hold becomes "." instead, so the account keeps its length and never passes for an
// IBAN.
void keep_masked_account(std::vector<Mt86SubField>& fields, const BankEntry& e) {
  if (e.details.size() != 1) return;
  const auto& cp = e.details.front().counterparty;
  const OptionalText& account = cp.iban ? cp.iban : cp.account_other;
  const auto cntp = field(fields, "CNTP");
  if (!account || cntp == fields.end()) return;
  const std::string_view text = *account;
  std::string kept;
  // Steps by code point, not by byte, so a character of several bytes becomes one "." and not
  // several. "NL71ABNA0841238***" ends up as "NL71ABNA0841238...".
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    next_code_point(text, pos);
    const std::string_view one = text.substr(start, pos - start);
    // A slash inside the account would be taken for the one that ends it in the CNTP value.
    if (one == " " || one == "/") continue;
    kept += to_swift_charset(one) == one ? std::string(one) : std::string(".");
  }
  // Only the part before the first slash is the account; what follows it stays as composed. A
  // value without a slash is left alone.
  const auto slash = cntp->value.find('/');
  if (slash != std::string::npos) cntp->value.replace(0, slash, kept);
}

// Free text inside /REMI/ may hold codes of its own: a description read from another bank's field 86
// ("/OCMT/USD2853,12/ PAYMENT OF …"), or the whole field 86 where the entry has no remittance. Written as it
// is, "/OCMT/" or "/NAME/" would read back as a code and cut the text short; the slash before such a code
// becomes a blank.
void keep_coded_text_whole(std::vector<Mt86SubField>& fields) {
  const auto remi = field(fields, "REMI");
  if (remi == fields.end() || !remi->value.starts_with("USTD//")) return;
  std::string& v = remi->value;
  auto cap = [&](std::size_t i) { return i < v.size() && v[i] >= 'A' && v[i] <= 'Z'; };
  auto cap_or_digit = [&](std::size_t i) { return cap(i) || (i < v.size() && v[i] >= '0' && v[i] <= '9'); };
  // Starts at 6, just past "USTD//", so the marker's own slashes are never blanked and v[i - 1]
  // always exists.
  for (std::size_t i = 6; i < v.size(); ++i) {
    if (v[i] != '/' || !cap(i + 1)) continue;
    // A code here is a capital followed by one to nine capitals or digits, then a slash. For
    // "/OCMT/" `end` stops 5 past `i`, on the closing slash, so it counts; "/A/" is too short and
    // "/USD2853,12/" stops at the comma. The closing slash is itself tested later as a possible
    // opening one, so "/AB/CD/" loses both slashes that open a code.
    std::size_t end = i + 2;
    while (end < v.size() && end - i <= 10 && cap_or_digit(end)) ++end;
    if (end - i < 3 || end >= v.size() || v[end] != '/') continue;
    // After a blank the slash is removed instead, to avoid two blanks in a row. Stepping `i` back
    // makes the loop's ++i land on the character that moved into the gap.
    if (v[i - 1] == ' ') v.erase(i--, 1);
    else v[i] = ' ';
  }
}

// Lines end in CR LF; the text is built in place rather than as a list of lines.
struct Lines {
  std::string out;
  // Expects a single line without a line break of its own.
  void put(std::string_view line) {
    out += line;
    out += kCrlf;
  }
  // Only the first line carries the tag, and lines past the sixth are not written. An empty list
  // writes nothing, not even the tag.
  void put_86(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size() && i < 6; ++i) {
      if (i == 0) out += ":86:";
      put(lines[i]);
    }
  }
};

}  // namespace

// The sign moves into the D/C mark and the amount follows without it; zero counts as credit. With
// tag "62F", a balance of -1250,50 EUR on 31 March 2024 gives ":62F:D240331EUR1250,50". The
// currency is copied unchecked, so callers validate it first.
std::string mt940_balance_line(std::string_view tag, const StatementBalance& b) {
  std::string line = ":";
  line += tag;
  line += ':';
  line += b.amount < 0 ? 'D' : 'C';
  append_yymmdd(line, b.date);
  line += b.currency;
  line += mt940_amount(magnitude(b.amount), b.currency);
  return line;
}

// On failure the tally already holds the counts made up to that point.
Result<std::string> write_mt940(const std::vector<BankStatement>& statements, ConversionTally& tally) {
  Lines lines;
  std::size_t entries = 0;
  for (const auto& s : statements) entries += s.entries.size();
  // An estimate to limit reallocation, not a bound on the size.
  lines.out.reserve(1024 + statements.size() * 512 + entries * 512);
  for (const auto& s : statements) {
    const std::string currency = statement_currency(s);
    // Pointers into the caller's statements, which stay unchanged during the call. Everything
    // below works on this list, so pending entries reach neither the lines nor a computed balance
    // date.
    std::vector<const BankEntry*> booked;
    for (const auto& e : s.entries) {
      if (e.pending) ++tally.pending_left_out;
      else booked.push_back(&e);
    }
    // Field 61 has no currency of its own: an entry in another currency would be written as the statement's.
    for (const auto* e : booked)
      if (e->currency != currency)
        return fail("Afschrift " + s.reference + " heeft boekingen in " + e->currency + " bij een saldo in " +
                    currency + "; MT940 kent één valuta per afschrift");
    const auto net = booked_net_movement(s);
    if (!net) return fail("De bedragen in afschrift " + s.reference + " zijn samen te groot om te verwerken");

    // One balance is enough, since the other follows from it and the net movement.
    if (!s.opening && !s.closing)
      return fail("Afschrift " + s.reference + " heeft geen begin- en eindsaldo; dat is verplicht in MT940");
    StatementBalance opening;
    StatementBalance closing;
    if (s.opening && s.closing) {
      opening = *s.opening;
      closing = *s.closing;
    } else if (s.closing) {
      closing = *s.closing;
      // Opening is closing minus net: closing 150,00 with a net of +50,00 gives 100,00. It takes
      // the date of the earliest booked entry, or the closing date without entries, and copies the
      // intermediate flag so that 60M pairs with 62M.
      const auto amount = checked_sub(closing.amount, *net);
      if (!amount)
        return fail("De bedragen in afschrift " + s.reference + " zijn samen te groot om te verwerken");
      opening = StatementBalance{closing.currency, *amount, closing.date, closing.intermediate};
      const BankEntry* earliest = nullptr;
      for (const auto* e : booked)
        if (!earliest || entry_date(*e) < entry_date(*earliest)) earliest = e;
      if (earliest) opening.date = entry_date(*earliest);
      tally.balance_computed = true;
    } else {
      opening = *s.opening;
      // The mirror case: closing is opening plus net, dated by the latest booked entry.
      const auto amount = checked_add(opening.amount, *net);
      if (!amount)
        return fail("De bedragen in afschrift " + s.reference + " zijn samen te groot om te verwerken");
      closing = StatementBalance{opening.currency, *amount, opening.date, opening.intermediate};
      const BankEntry* latest = nullptr;
      for (const auto* e : booked)
        if (!latest || entry_date(*e) > entry_date(*latest)) latest = e;
      if (latest) closing.date = entry_date(*latest);
      tally.balance_computed = true;
    }
    // A mismatch is reported but does not stop the writing; the balances go out as given. A
    // computed balance matches by construction.
    const auto expected = checked_add(opening.amount, *net);
    if (!expected || *expected != closing.amount) tally.mismatching_statements.push_back(s.reference);

    // These three checks cover every balance written below, before any line of this statement is
    // added.
    for (const auto* b : {&opening, &closing})
      if (!valid_currency(b->currency))
        return fail("Afschrift " + s.reference +
                    " heeft een ongeldige valutacode; MT940 vraagt drie hoofdletters");
    for (const auto& b : s.forward_available)
      if (!valid_currency(b.currency))
        return fail("Afschrift " + s.reference +
                    " heeft een ongeldige valutacode; MT940 vraagt drie hoofdletters");
    if (s.closing_available && !valid_currency(s.closing_available->currency))
      return fail("Afschrift " + s.reference +
                  " heeft een ongeldige valutacode; MT940 vraagt drie hoofdletters");

    if (auto ref = swift_reference(s.reference)) {
      lines.put(":20:" + *ref);
    } else {
      // An empty reference is replaced too, but not counted, as nothing is lost. The substitute
      // uses the closing date, as in "STMT240331".
      if (!trim_space(s.reference).empty()) ++tally.replaced_statement_references;
      std::string line = ":20:STMT";
      append_yymmdd(line, closing.date);
      lines.put(std::move(line));
    }
    // Counted once per statement, even when both owner and BIC are present.
    if ((s.account.owner && !trim_space(*s.account.owner).empty()) || s.account.servicer_bic)
      ++tally.left_out_account_details;
    if (s.related_reference)
      if (auto ref = swift_reference(*s.related_reference)) lines.put(":21:" + *ref);
    std::string account;
    for (char c : to_swift_charset(s.account.id))
      if (c != ' ') account.push_back(c);
    // Tested after conversion and removal of blanks, since an identifier may have nothing left by
    // then.
    if (account.empty()) return fail("Afschrift " + s.reference + " heeft geen rekeningnummer");
    lines.put(":25:" + account.substr(0, 35));
    std::string number;
    for (const auto& part : statement_number_part(s.statement_number.value_or(""))) {
      if (!number.empty()) number.push_back('/');
      number += part;
    }
    lines.put(":28C:" + (number.empty() ? std::string("1") : number));
    lines.put(mt940_balance_line(opening.intermediate ? "60M" : "60F", opening));

    const unsigned decimals = currency_decimals(currency);
    for (const auto* e : booked) {
      std::string line = ":61:";
      append_yymmdd(line, e->value_date);
      // Field 61 gives the booking date as month and day only; the year is left to the value date
      // before it.
      if (e->booking_date) {
        append_two(line, e->booking_date->month);
        append_two(line, e->booking_date->day);
      }
      // A reversal is marked by the direction of the entry it undoes: money coming in that
      // reverses a debit is "RD", not "RC".
      line += e->credit ? (e->reversal ? "RD" : "C") : (e->reversal ? "RC" : "D");
      std::string amount = format_amount(magnitude(e->amount), decimals, ',');
      if (amount.find(',') == std::string::npos) amount.push_back(',');
      line += amount;
      line += type_code(*e);
      // The end-to-end id stands in only when the entry has a single detail; in a batch it would
      // name just one of the payments.
      const OptionalText& customer = !e->customer_reference && e->details.size() == 1
                                         ? e->details.front().end_to_end_id
                                         : e->customer_reference;
      const auto customer_ref = customer ? swift_reference(*customer) : std::nullopt;
      line += customer_ref ? *customer_ref : "NONREF";
      if (e->details.size() == 1) {
        const auto& d = e->details.front();
        // Counted only when the id really disappears, so not when it equals the end-to-end id or
        // the customer reference.
        if (d.instruction_id && d.instruction_id != d.end_to_end_id && d.instruction_id != customer)
          ++tally.left_out_instruction_ids;
      }
      if (e->bank_reference) {
        if (auto ref = swift_reference(*e->bank_reference)) line += "//" + *ref;
        else ++tally.dropped_bank_references;
      }
      lines.put(std::move(line));
      if (e->supplementary_details) {
        // This text gets a line of its own, where a leading colon would read as a new tag. ":
        // -REF" becomes "REF", and text made up solely of such characters gives no line.
        std::string supplementary = to_swift_charset(*e->supplementary_details);
        std::size_t skip = 0;
        // Blanks go too: " -" would read as the end of the message.
        while (skip < supplementary.size() &&
               (supplementary[skip] == ':' || supplementary[skip] == '-' || supplementary[skip] == ' '))
          ++skip;
        supplementary.erase(0, skip);
        if (!supplementary.empty()) lines.put(supplementary.substr(0, 34));
      }
      auto fields = compose_mt86(*e, currency);
      // Order matters: this step writes the "USTD//" text that keep_coded_text_whole looks for,
      // and shortening comes last because the repairs can lengthen the fields.
      keep_text_beside_reference(fields, *e);
      keep_masked_account(fields, *e);
      keep_coded_text_whole(fields);
      auto info = shorten_mt86(std::move(fields));
      if (e->details.size() > 1) ++tally.batch_entries;
      if (info.shortened) ++tally.shortened_descriptions;
      lines.put_86(info.lines);
    }

    lines.put(mt940_balance_line(closing.intermediate ? "62M" : "62F", closing));
    if (s.closing_available) lines.put(mt940_balance_line("64", *s.closing_available));
    for (const auto& b : s.forward_available) lines.put(mt940_balance_line("65", b));
    // After the closing balances, field 86 describes the statement as a whole rather than an
    // entry.
    if (s.additional_info) {
      const std::string info = to_swift_charset(*s.additional_info);
      if (!info.empty()) lines.put_86(cut_mt86_lines(info));
    }
    // Ends the message, so the next statement starts a new one.
    lines.put("-");
  }
  // A member of a local is not moved implicitly on return; without std::move the whole text would
  // be copied.
  return std::move(lines.out);
}

}  // namespace od::bookkeeping::bank
