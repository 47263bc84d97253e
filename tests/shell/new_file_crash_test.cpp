// Every conversion that writes a new file, killed at random moments: what is left under a real name is
// whole, and nothing else is visible (at most a hidden temporary file of our own).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vips/vips.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "bookkeeping/bank/conversion.hpp"
#include "common/killable_loop.hpp"
#include "common/staged_file.hpp"
#include "documents/convert/convert_files.hpp"
#include "documents/temp_folder.hpp"

namespace od::shell {
namespace {

using documents::testing::read_file;
using documents::testing::TempFolder;
using documents::testing::write_file;
using documents::testing::write_script;
using test::killable_loop;

Result<documents::ConvertOutcome> convert_bank(const std::string& path, bool to_camt) {
  auto converted = bookkeeping::bank::convert_bank_file(path, to_camt);
  if (!converted) return fail(converted.error());
  return documents::ConvertOutcome{converted->created, converted->warnings};
}

// A statement large enough that its conversion writes megabytes.
std::string long_mt940(int transactions) {
  std::string out = ":20:STMT001\r\n:25:NL91ABNA0417164300\r\n:28C:1/1\r\n:60F:C240301EUR1000000,00\r\n";
  for (int i = 0; i < transactions; ++i)
    out += ":61:2403010301D1,00NTRFNONREF\r\n:86:Factuur " + std::to_string(i) + " Leverancier BV\r\n";
  out += ":62F:C240301EUR" + std::to_string(1000000 - transactions) + ",00\r\n-\r\n";
  return out;
}

// A PNG of noise, which no JPEG encoder makes small; made in a child process, so that the image library's
// threads start in the children only.
void write_noise_png(const std::string& path) {
  pid_t child = ::fork();
  if (child == 0) {
    VipsImage *noise = nullptr, *bytes = nullptr;
    bool made = vips_init("new_file_crash_test") == 0 &&
                vips_gaussnoise(&noise, 400, 400, "mean", 128.0, "sigma", 70.0, nullptr) == 0 &&
                vips_cast_uchar(noise, &bytes, nullptr) == 0 &&
                vips_pngsave(bytes, path.c_str(), "compression", 1, nullptr) == 0;
    _exit(made ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Runs `work` once in a child and waits for it.
template <class Work>
void in_child(Work work) {
  pid_t child = ::fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
}

struct Case {
  const char* target;
  const char* source;
  const char* output;  // the name a whole run gives
  bool named;          // hidden temporary names instead of unnamed files
};

std::string case_name(const Case& c) { return std::string(c.target) + (c.named ? "_named" : "_unnamed"); }
void PrintTo(const Case& c, std::ostream* out) { *out << case_name(c); }

// One test per conversion, so that the test runner can spread the kills over the cores.
class NewFileCrash : public ::testing::TestWithParam<Case> {};

TEST_P(NewFileCrash, KilledConversionsLeaveOnlyWholeFilesUnderRealNames) {
  const Case& c = GetParam();
  TempFolder dir;
  const std::string sources = dir / "bron";
  std::filesystem::create_directories(sources);
  write_noise_png(sources + "/foto.png");
  write_file(sources + "/afschrift.sta", long_mt940(5000));
  write_file(sources + "/memo.odt", "document");
  documents::OfficeSetup setup;
  setup.temp_folder = dir / "werk";
  std::filesystem::create_directories(setup.temp_folder);
  // LibreOffice stands in with a script that writes a large PDF at once: the kills fall in our copy.
  setup.soffice = write_script(dir / "soffice", R"SH(
prev=""; outdir=""
for a in "$@"; do
  if [ "$prev" = "--outdir" ]; then outdir="$a"; fi
  prev="$a"; src="$a"
done
name=$(basename "$src"); stem="${name%.*}"
{ printf '%%PDF-1.4\n'; head -c 6000000 /dev/zero; } > "$outdir/$stem.pdf"
)SH");

  constexpr int kKills = 30;
  std::mt19937 random(20261215);
  const std::string folder = dir / (std::string(c.target) + (c.named ? "-named" : "-unnamed"));
  std::filesystem::create_directories(folder);
  const std::string source = folder + "/" + c.source;
  if (std::string(c.target) == "mt940") {
    auto camt = bookkeeping::bank::convert_bank_statement(long_mt940(5000), true, "2024-03-01T00:00:00",
                                                          "20240301000000");
    ASSERT_TRUE(camt) << camt.error();
    write_file(source, camt->text);
  } else {
    std::filesystem::copy_file(sources + "/" + c.source, source);
  }
  auto run = [&, target = std::string(c.target), named = c.named] {
    StagedFile::use_named_temporaries(named);
    (void)documents::convert_files({source}, target, setup, convert_bank);
  };
  // One whole run for the reference, and its time for the kills to fall in.
  const auto start = std::chrono::steady_clock::now();
  in_child(run);
  const auto round =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  const std::string reference = read_file(folder + "/" + c.output);
  ASSERT_GT(reference.size(), 20'000u) << "the whole run wrote too little to be cut";
  std::filesystem::remove(folder + "/" + c.output);

  int whole = 0, hidden = 0;
  for (int k = 0; k < kKills; ++k) {
    pid_t child = killable_loop(run);
    ASSERT_GT(child, 0);
    ::usleep(static_cast<useconds_t>(random() % (round * 3 / 2 + 1)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
      const std::string name = item.path().filename().string();
      if (name == c.source) continue;
      if (name.starts_with(".")) {
        EXPECT_TRUE(is_own_temporary_name(name)) << name;
        ++hidden;
      } else {
        const std::string got = read_file(item.path());
        // The bank formats carry the time of the conversion; a cut file is short or ends elsewhere.
        ASSERT_EQ(got.size(), reference.size()) << "kill " << k << ": " << name;
        const std::size_t tail = std::min<std::size_t>(got.size(), 4096);
        ASSERT_EQ(got.substr(got.size() - tail), reference.substr(reference.size() - tail)) << name;
        ++whole;
      }
      std::filesystem::remove(item.path());
    }
  }
  EXPECT_GE(whole, kKills);  // every child finished one file before it was killed
  if (!c.named) {
    EXPECT_EQ(hidden, 0);
  }
  RecordProperty(case_name(c) + "_hidden_leftovers", hidden);
}

INSTANTIATE_TEST_SUITE_P(Conversions, NewFileCrash,
                         ::testing::Values(Case{"jpg", "foto.png", "foto.jpg", false},
                                           Case{"camt053", "afschrift.sta", "afschrift.xml", true},
                                           Case{"mt940", "afschrift.xml", "afschrift.sta", false},
                                           Case{"pdf", "memo.odt", "memo.pdf", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return case_name(info.param); });

}  // namespace
}  // namespace od::shell
