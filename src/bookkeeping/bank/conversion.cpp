#include "bookkeeping/bank/conversion.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

#include <pugixml.hpp>

#include "bookkeeping/bank/camt_reader.hpp"
#include "bookkeeping/bank/camt_writer.hpp"
#include "bookkeeping/bank/mt940_reader.hpp"
#include "bookkeeping/bank/mt940_writer.hpp"
#include "bookkeeping/bank/text_rules.hpp"
#include "common/conversion_files.hpp"
#include "common/memory_budget.hpp"
#include "common/unicode.hpp"

namespace od::bookkeeping::bank {

namespace {

constexpr char32_t kWindows1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool is_valid_utf8(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    // Runs of ASCII are the common case: check 8 bytes at a time.
    while (pos + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + pos, 8);
      if (word & 0x8080808080808080ull) break;
      pos += 8;
    }
    if (pos >= s.size()) break;
    if (static_cast<unsigned char>(s[pos]) < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t start = pos;
    if (next_code_point(s, pos) == 0xFFFD) {
      // A real U+FFFD is three bytes EF BF BD; anything else that decodes to it was invalid.
      if (pos - start != 3 || s.substr(start, 3) != "\xEF\xBF\xBD") return false;
    }
  }
  return true;
}

std::string lossy_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) append_utf8(out, next_code_point(s, pos));
  return out;
}

std::string windows_1252(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  for (unsigned char b : s) append_utf8(out, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b);
  return out;
}

std::string count_phrase(std::uint64_t n, const char* one, const char* many) {
  return n == 1 ? std::string(one) : std::to_string(n) + " " + many;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& t : texts) {
    if (!out.empty()) out += ", ";
    out += t;
  }
  return out;
}

}  // namespace

namespace {

// Volksbanken (over FinTS) write the whole file on one line with "@@" for every line break. "@" is outside
// the SWIFT character set, so in a file with a field 25 after it, "@@" is nothing else.
bool has_line_marks(std::string_view text) { return text.find("@@:25:") != std::string_view::npos; }

std::string with_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '@' && i + 1 < text.size() && text[i + 1] == '@') {
      out += "\r\n";
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// What decode_statement_text would give back unchanged.
bool is_plain_utf8(std::string_view bytes) {
  return !bytes.starts_with("\xEF\xBB\xBF") && !bytes.starts_with("\xFF\xFE") && is_valid_utf8(bytes) &&
         !has_line_marks(bytes);
}

std::string decoded_text(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return lossy_utf8(bytes.substr(3));
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") return utf16le_to_utf8(bytes.substr(2));
  if (is_valid_utf8(bytes)) return std::string(bytes);
  return windows_1252(bytes);
}

}  // namespace

std::string decode_statement_text(std::string_view bytes) {
  std::string text = decoded_text(bytes);
  return has_line_marks(text) ? with_line_breaks(text) : text;
}

std::optional<BankFormat> detect_bank_format(std::string_view text) {
  if (text.find("BkToCstmrStmt") != std::string_view::npos) return BankFormat::camt053;
  bool has20 = false, has25 = false, has60 = false, interim = false;
  while (!text.empty() && !(has20 && has25 && has60)) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    while (line.starts_with("{4:")) line.remove_prefix(3);
    has20 = has20 || line.starts_with(":20:");
    has25 = has25 || line.starts_with(":25:");
    has60 = has60 || line.starts_with(":60F:") || line.starts_with(":60M:");
    // The floor limit and the moment of the report are the fields that mark an MT942.
    interim = interim || line.starts_with(":34F:") || line.starts_with(":13D:");
  }
  if (has20 && has25 && has60) return BankFormat::mt940;
  if (has20 && has25 && interim) return BankFormat::mt942;
  return std::nullopt;
}

ConversionStamps conversion_stamps(std::chrono::system_clock::time_point now) {
  long long seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  if (now.time_since_epoch().count() < 0) seconds = 0;
  const long long days = seconds / 86400;
  const long long rest = seconds % 86400;
  // Proleptic Gregorian date from days since 1970-01-01.
  const long long z = days + 719468;
  const long long era = z / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  const long long day = doy - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  const long long hour = rest / 3600, minute = rest / 60 % 60, second = rest % 60;
  char created[64];
  char stamp[64];
  std::snprintf(created, sizeof created, "%04lld-%02lld-%02lldT%02lld:%02lld:%02lldZ", year, month, day, hour,
                minute, second);
  std::snprintf(stamp, sizeof stamp, "%04lld%02lld%02lld%02lld%02lld%02lld", year, month, day, hour, minute,
                second);
  return {created, stamp};
}

std::vector<std::string> conversion_warnings(const ConversionTally& t) {
  std::vector<std::string> w;
  for (const auto& left_out : t.left_out_statements) w.push_back(left_out);
  if (t.pending_left_out > 0)
    w.push_back(count_phrase(t.pending_left_out, "1 nog niet geboekte post", "nog niet geboekte posten") +
                " niet overgenomen: MT940 bevat alleen geboekte posten");
  if (t.batch_entries > 0)
    w.push_back(count_phrase(t.batch_entries, "1 verzamelboeking", "verzamelboekingen") +
                " als één regel overgenomen, met de posten in de omschrijving");
  if (t.shortened_descriptions > 0)
    w.push_back("Bij " + count_phrase(t.shortened_descriptions, "1 boeking", "boekingen") +
                " is de omschrijving ingekort tot de 6 regels van 65 tekens die MT940 toestaat");
  if (t.dropped_bank_references > 0)
    w.push_back(count_phrase(t.dropped_bank_references, "1 bankreferentie", "bankreferenties") +
                " langer dan de 16 tekens van MT940 weggelaten");
  if (t.replaced_statement_references > 0)
    w.push_back("Bij " + count_phrase(t.replaced_statement_references, "1 afschrift", "afschriften") +
                " paste het kenmerk niet in de 16 tekens van MT940; vervangen door STMT met de datum van het "
                "eindsaldo");
  if (t.left_out_account_details > 0)
    w.push_back("Bij " + count_phrase(t.left_out_account_details, "1 afschrift", "afschriften") +
                " zijn de naam van de rekeninghouder en de BIC van de bank weggelaten: MT940 heeft daar geen "
                "veld voor");
  if (t.left_out_instruction_ids > 0)
    w.push_back("Bij " + count_phrase(t.left_out_instruction_ids, "1 boeking", "boekingen") +
                " is het instructiekenmerk (InstrId) weggelaten: MT940 heeft daar geen veld voor");
  if (t.shortened_camt_texts > 0)
    w.push_back(
        count_phrase(t.shortened_camt_texts, "1 kenmerk, naam of rekeningnummer",
                     "kenmerken, namen of rekeningnummers") +
        " ingekort tot de lengte die CAMT.053 toestaat (35 tekens voor een kenmerk, 140 voor een naam)");
  if (t.entries_without_amount > 0)
    w.push_back(count_phrase(t.entries_without_amount, "1 boeking", "boekingen") +
                " zonder leesbaar bedrag overgeslagen");
  if (t.entries_without_direction > 0)
    w.push_back(count_phrase(t.entries_without_direction, "1 boeking", "boekingen") +
                " zonder richting (bij of af) overgeslagen");
  if (t.entries_without_date > 0)
    w.push_back(count_phrase(t.entries_without_date, "1 boeking", "boekingen") +
                " zonder datum overgeslagen");
  if (t.entries_dated_by_statement > 0)
    w.push_back("Bij " + count_phrase(t.entries_dated_by_statement, "1 boeking", "boekingen") +
                " stond geen datum; de dag van het afschrift is gebruikt");
  if (t.balances_without_sign > 0)
    w.push_back("Bij " + count_phrase(t.balances_without_sign, "1 saldo", "saldi") +
                " stond niet of het credit of debet is; als credit (positief) gelezen");
  if (t.unsure_amounts > 0)
    w.push_back("Bij " + count_phrase(t.unsure_amounts, "1 boeking", "boekingen") +
                " stond het bedrag zonder decimaalkomma; als heel bedrag gelezen, maar niet zeker (het saldo "
                "bevestigt het niet)");
  if (t.value_dates_past_month_end > 0)
    w.push_back("Bij " + count_phrase(t.value_dates_past_month_end, "1 boeking", "boekingen") +
                " lag de valutadatum na het einde van de maand (zoals 30 februari); de laatste dag van die "
                "maand is gebruikt");
  if (t.non_standard_fields > 0)
    w.push_back(count_phrase(t.non_standard_fields, "1 veld", "velden") +
                " buiten de MT940-standaard niet overgenomen (" + joined(t.non_standard_tags) + ")");
  if (t.interim_reports > 0)
    w.push_back(count_phrase(t.interim_reports, "1 tussentijds rapport", "tussentijdse rapporten") +
                " (MT942) overgeslagen; alleen dagafschriften worden omgezet");
  if (t.balance_computed)
    w.push_back("Een ontbrekend begin- of eindsaldo is berekend uit het andere saldo en de boekingen");
  if (!t.mismatching_statements.empty())
    w.push_back("Beginsaldo plus boekingen is niet gelijk aan het eindsaldo in afschrift " +
                joined(t.mismatching_statements) + "; overgenomen zoals de bank het gaf");
  return w;
}

namespace {

// Where a conversion's text goes: kept whole, or handed on in parts while it is written.
using Drain = std::function<Result<void>(std::string& text)>;
constexpr std::size_t kDrainAt = 1u << 20;

// `owned`, when given, holds `bytes` and may be taken over.
Result<std::vector<std::string>> converted(std::string_view bytes, std::string* owned, bool to_camt,
                                           std::string_view creation_time, std::string_view message_stamp,
                                           const Drain* drain, std::string& text_out) {
  // Plain UTF-8 MT940 is read where it lies: a copy of a large file is memory touched for nothing. The XML
  // reader parses in place, so CAMT.053 gets its own copy unless the bytes are ours to take.
  std::string decoded;
  std::string_view text = bytes;
  const bool plain = is_plain_utf8(bytes);
  if (!plain || !to_camt) {
    decoded = !plain ? decode_statement_text(bytes) : owned ? std::move(*owned) : std::string(bytes);
    text = decoded;
  }
  const auto format = detect_bank_format(text);
  if (!format) return fail("Dit is geen MT940- of CAMT.053-bankafschrift");
  if (*format == BankFormat::mt942) return fail("Dit is een MT942-tussentijds rapport, geen dagafschrift");
  if (*format == BankFormat::camt053 && to_camt) return fail("Dit bestand is al een CAMT.053-afschrift");
  if (*format == BankFormat::mt940 && !to_camt) return fail("Dit bestand is al een MT940-afschrift");

  ConversionTally tally;
  if (to_camt) {
    // Statement by statement, so a large file never has all its statements in memory. The Ids need to know
    // which references repeat, which a quick pass that skips the entries tells beforehand.
    // A statement without a balance is left out, named in a warning: the rest of the file is sound, and no
    // balance is written that the file does not give.
    const auto references = mt940_statement_references(text, Unbalanced::leave_out);
    if (!references) {
      ConversionTally scratch;
      const auto read = read_mt940_shown(
          text, [](BankStatement&&) { return ok(); }, scratch);
      return fail(read ? references.error() : read.error());
    }
    std::unordered_map<std::string, std::size_t> counts;
    for (const auto& r : *references) ++counts[r];
    Camt053Writer writer(creation_time, message_stamp, std::move(counts));
    // CAMT.053 takes about ten times the bytes of MT940; reserving spares copies of a growing text. Pages not
    // written are never touched, but the reservation is capped so a large input cannot ask for gigabytes.
    if (!drain) writer.out().reserve(std::min<std::size_t>(text.size() * 10 + 4096, std::size_t{512} << 20));
    // CAMT.053 puts the closing balance and the totals before the entries, MT940 after them: each statement
    // is read once for its head and totals, then its entries again one at a time, so no statement is held
    // whole.
    const auto read = read_mt940_heads(
        text,
        [&](StatementHead&& head) -> Result<void> {
          auto currency = writer.statement_head(head.statement, head.totals, tally);
          if (!currency) return fail(currency.error());
          for (const auto part : head.parts) {
            const auto entries = read_mt940_entries(part, [&](BankEntry&& e) -> Result<void> {
              writer.entry(e, *currency);
              if (drain && writer.out().size() >= kDrainAt) return (*drain)(writer.out());
              return ok();
            });
            if (!entries) return entries;
          }
          writer.statement_end(head.statement);
          if (drain && writer.out().size() >= kDrainAt) return (*drain)(writer.out());
          return ok();
        },
        &tally, Unbalanced::leave_out);
    if (!read) return fail(read.error());
    tally.shortened_camt_texts += writer.shortened();
    text_out = writer.finish();
  } else {
    pugi::xml_document doc;
    auto statements = read_camt053_document(decoded, tally, doc);
    if (!statements) return fail(statements.error());
    auto mt940 = write_mt940(*statements, tally);
    if (!mt940) return fail(mt940.error());
    text_out = std::move(*mt940);
  }
  return conversion_warnings(tally);
}

}  // namespace

Result<ConvertedStatement> convert_bank_statement(std::string_view bytes, bool to_camt,
                                                  std::string_view creation_time,
                                                  std::string_view message_stamp) {
  ConvertedStatement result;
  auto warnings = converted(bytes, nullptr, to_camt, creation_time, message_stamp, nullptr, result.text);
  if (!warnings) return fail(warnings.error());
  result.warnings = std::move(*warnings);
  return result;
}

Result<ConvertedFile> convert_bank_file(const std::string& path, bool to_camt) {
  // MT940 is written out as it is read, holding the file and at most a decoded copy of it; a CAMT.053
  // document is read whole, some forty times its text (every transaction a record of many fields). Large
  // conversions take turns for the memory.
  struct stat st {};
  const std::uint64_t size = ::stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  MemoryBudget::Lease lease = job_memory().reserve(to_camt ? size * 3 + kDrainAt : size * 40);
  auto bytes = read_input_file(path);
  if (!bytes) return fail(bytes.error());
  const auto stamps = conversion_stamps(std::chrono::system_clock::now());
  // The result file is made once there is a first part to write, so a file refused early leaves nothing
  // behind.
  std::optional<FileBesideSource> output;
  const Drain drain = [&](std::string& text) -> Result<void> {
    if (!output) {
      auto created = FileBesideSource::create(path, to_camt ? "xml" : "sta");
      if (!created) return fail(created.error());
      output.emplace(std::move(*created));
    }
    auto written = output->write(text);
    text.clear();
    return written;
  };
  std::string rest;
  auto warnings =
      converted(*bytes, &*bytes, to_camt, stamps.creation_time, stamps.message_stamp, &drain, rest);
  if (!warnings) return fail(warnings.error());
  if (auto last = drain(rest); !last) return fail(last.error());
  auto created = output->commit();
  if (!created) return fail(created.error());
  return ConvertedFile{std::move(*created), std::move(*warnings)};
}

}  // namespace od::bookkeeping::bank
