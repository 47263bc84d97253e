// Cross-check with AqBanking, a general bank-statement library: every public statement file that both read
// has the same number of entries and the same sum of amounts on both sides. Files that only one side reads
// are printed with the reason.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <set>

#include "bookkeeping/bank/conversion.hpp"
#include "bookkeeping/bank/mt940_reader.hpp"
#include "bookkeeping/bank/public_statements.hpp"
#include "common/temp_dir.hpp"

extern char** environ;

namespace od::bookkeeping::bank {
namespace {

using namespace testing;

// The files both sides read; the test fails when one of them is no longer read by either.
const std::set<std::string> kReadByBoth = {
    "camt053/camt053.v2.five.decimals.xml",
    "camt053/camt053.v2.minimal.xml",
    "camt053/camt053.v2.multi.statement.xml",
    "camt053/camt053.v3.xml",
    "camt053/camt053.v4.xml",
    "camt053/iso20022js/nordea.xml",
    "camt053/subite/day-statement-2024-03-07.xml",
    "mt940/betterplace/sepa_mt9401.sta",
    "mt940/betterplace/sepa_snippet.sta",
    "mt940/betterplace/sepa_snippet_broken.sta",
    "mt940/betterplace/with_binary_character.sta",
    "mt940/cmxl/mt940.sta",
    "mt940/dutch-banks/abnamro.sta",
    "mt940/dutch-banks/ing.sta",
    "mt940/dutch-banks/rabobank.sta",
    "mt940/jejik/bayerischelandesbank.sta",
    "mt940/jejik/solaris.sta",
    "mt940/jejik/sparkasse_interim_balance.sta",
    "mt940/mt940-js/abn-amro-1.sta",
    "mt940/mt940-js/ing-1.sta",
    "mt940/mt940-rs/issue-51.sta",
    "mt940/mt940-rs/mbank.sta",
    "mt940/my-flow/message_separator_in_text.sta",
    "mt940/my-flow/sample.sta",
    "mt940/my-flow/transactions.sta",
    "mt940/php-mt940/abn_issue48.sta",
    "mt940/php-mt940/bunq.sta",
    "mt940/php-mt940/fnom.sta",
    "mt940/php-mt940/kbs2.sta",
    "mt940/php-mt940/knab2.sta",
    "mt940/php-mt940/kontist.sta",
    "mt940/php-mt940/penta.sta",
    "mt940/self-provided/february_30.sta",
    "mt940/self-provided/long_statement_number.sta",
    "mt940/self-provided/multiline.sta",
    "mt940/self-provided/transaction_details_wrapped.sta",
    "mt940/self-provided/wrapped_timestamp.sta",
    "mt940/triodos/triodos.sta",
    "mt940/triodos/triodos_sepa.sta",
    "mt940/zilverline/abn_abnamro_structured.sta",
    "mt940/zilverline/deutsche_bank.sta",
    "mt940/zilverline/ing_failing.sta",
    "mt940/zilverline/ing_structured.sta",
    "mt940/zilverline/knab_date_and_accounting_date_different_year.sta",
    "mt940/zilverline/knab_two_blocks.sta",
    "mt940/zilverline/moneyou.sta",
    "mt940/zilverline/rabo_14aug2014.sta",
    "mt940/zilverline/sns_customer_reference.sta",
    "mt940/zilverline/triodos_multiline_bug.sta",
    "mt940/zilverline/two_accounts.sta",
    "mt940/zilverline/van_lanschot.sta",
};

bool have_aqbanking() { return std::system("command -v aqbanking-cli >/dev/null 2>&1") == 0; }

struct Reading {
  std::size_t entries = 0;
  Amount sum = 0;  // signed, in units of 1/100,000
};

std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// "-2503/100:EUR" (percent-encoded in the file) to units of 1/100,000.
Amount peer_amount(const std::string& value) {
  const std::string text = percent_decoded(value);
  const std::string number = text.substr(0, text.find(':'));
  const auto slash = number.find('/');
  const long long numerator = std::stoll(number.substr(0, slash));
  const long long denominator = slash == std::string::npos ? 1 : std::stoll(number.substr(slash + 1));
  return static_cast<Amount>(numerator * 100000 / denominator);
}

// The transactions of an AqBanking context file: one "transaction {" block each, its amount in "value".
Reading read_context(const std::string& path) {
  Reading r;
  std::ifstream in(path);
  std::string line;
  bool in_transaction = false;
  while (std::getline(in, line)) {
    const auto text = line.substr(
        line.find_first_not_of(' ') == std::string::npos ? line.size() : line.find_first_not_of(' '));
    if (text == "transaction {") {
      in_transaction = true;
      ++r.entries;
    } else if (text.starts_with("} #transaction") && !text.starts_with("} #transactionList")) {
      in_transaction = false;
    } else if (in_transaction && text.starts_with("char value=\"")) {
      const auto start = text.find('"') + 1;
      r.sum += peer_amount(text.substr(start, text.rfind('"') - start));
    }
  }
  return r;
}

// The exit status of the program; what it printed is kept in `log`.
int run(const std::vector<std::string>& args, const std::string& log) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Why AqBanking refused a file: the reader's own message, else its last logged error.
std::string refusal(const std::string& log) {
  std::ifstream in(log);
  std::string line, reader, last;
  while (std::getline(in, line))
    if (line.starts_with("SWIFT:")) reader = line;
    else if (line.starts_with("3:") && line.find("banking_update") == std::string::npos &&
             line.find("import.c") == std::string::npos)
      last = line.substr(line.rfind(": ") + 2);
  return reader.empty() ? last : reader;
}

class AqBankingCrossCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_aqbanking()) GTEST_SKIP() << "aqbanking-cli ontbreekt (Debian-pakket aqbanking-tools)";
    // AqBanking makes its folder in the home folder even when given another one; what it made is removed.
    const char* home = std::getenv("HOME");
    if (home) own_folder_ = std::string(home) + "/.aqbanking";
    struct stat st {};
    if (!own_folder_.empty() && ::stat(own_folder_.c_str(), &st) == 0) own_folder_.clear();
  }
  void TearDown() override {
    if (own_folder_.empty()) return;
    for (const char* sub : {"/settings6", "/settings"}) ::rmdir((own_folder_ + sub).c_str());
    ::rmdir(own_folder_.c_str());
  }

  // AqBanking's reading of a file, with the profiles that suit it, or its last error.
  std::optional<Reading> peer_reading(const std::string& name, std::string& why) {
    std::vector<std::vector<std::string>> profiles;
    if (name.ends_with(".xml")) profiles = {{"--importer=xml", "--profile=camt_053_001_04"}};
    else
      profiles = {{"--importer=swift", "--profile=SWIFT-MT940"},
                  {"--importer=swift", "--profile=AMRO-MT940"}};
    for (const auto& profile : profiles) {
      const std::string context = dir_.path() + "/uit.ctx";
      const std::string log = dir_.path() + "/log.txt";
      ::unlink(context.c_str());
      std::vector<std::string> args = {"aqbanking-cli", "--cfgdir=" + dir_.path() + "/cfg", "import"};
      args.insert(args.end(), profile.begin(), profile.end());
      args.insert(args.end(), {"-f", public_folder() + "/" + name, "-c", context});
      if (run(args, log) == 0) return read_context(context);
      why = refusal(log);
    }
    return std::nullopt;
  }

  od::test::TempDir dir_;
  std::string own_folder_;
};

Result<Reading> our_reading(const std::string& name) {
  const std::string bytes = public_bytes(name);
  std::vector<BankStatement> statements;
  if (is_camt(bytes)) {
    // Through the conversion first, so a file the conversion refuses counts as refused.
    auto converted = convert_bank_statement(bytes, false, "2024-01-01T00:00:00Z", "20240101000000");
    if (!converted) return fail(converted.error());
    statements = camt_statements(bytes);
  } else {
    const std::string text = decode_statement_text(bytes);
    if (detect_bank_format(text) == std::nullopt) return fail("Dit is geen MT940- of CAMT.053-bankafschrift");
    if (detect_bank_format(text) == BankFormat::mt942)
      return fail("Dit is een MT942-tussentijds rapport, geen dagafschrift");
    auto read = parse_mt940(text);
    if (!read) return fail(read.error());
    statements = std::move(*read);
  }
  Reading r;
  for (const auto& s : sums_of(statements)) {
    r.entries += s.bookings.size();
    r.sum += s.net;
  }
  return r;
}

TEST_F(AqBankingCrossCheck, CountsAndSumsAgree) {
  std::size_t both = 0;
  for (const auto& name : public_statement_files()) {
    SCOPED_TRACE(name);
    std::string why;
    const auto peer = peer_reading(name, why);
    const auto ours = our_reading(name);
    if (peer && ours) {
      ++both;
      EXPECT_EQ(ours->entries, peer->entries);
      EXPECT_EQ(ours->sum, peer->sum);
      EXPECT_TRUE(kReadByBoth.contains(name)) << "nu door beide gelezen";
    } else {
      EXPECT_FALSE(kReadByBoth.contains(name)) << (peer ? ours.error() : why);
      if (peer && peer->entries > 0)
        std::cout << name << ": alleen AqBanking (" << peer->entries << " posten); wij: " << ours.error()
                  << "\n";
      else if (peer) std::cout << name << ": AqBanking leest 0 posten; wij: " << ours.error() << "\n";
      else if (ours)
        std::cout << name << ": alleen wij (" << ours->entries << " posten); AqBanking: " << why << "\n";
      else
        std::cout << name << ": door geen van beide gelezen; wij: " << ours.error() << "; AqBanking: " << why
                  << "\n";
    }
  }
  EXPECT_EQ(both, kReadByBoth.size());
}

}  // namespace
}  // namespace od::bookkeeping::bank
