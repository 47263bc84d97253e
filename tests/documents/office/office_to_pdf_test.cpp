/*
 * Checks the conversion of Word and Excel files to PDF without a real office program, from
 * choosing the kind by extension up to whole batches. The first tests call the pure helpers
 * directly: extension lookup, parsing of the runner's output, and encoding. The FakeOffice tests
 * put shell scripts in the place of soffice and of the Office runner, and pass them to
 * office_to_pdf through an OfficeSetup. Those scripts append to log files in the fixture's
 * temporary folder, so a test can tell which program ran, how often and in what order, besides
 * comparing the outcomes.
 */
#include "documents/office/office_to_pdf.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "documents/temp_folder.hpp"

namespace od::documents {
namespace {

using namespace std::chrono_literals;
using testing::exists;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;
using testing::write_script;

// Turns an outcome into one string, so that a whole batch can be compared with a single vector
// equality. The "ERROR: " prefix keeps a failure from passing for a target path.
std::string text_of(const JobOutcome& outcome) {
  return outcome ? outcome.value() : "ERROR: " + outcome.error();
}

// Keeps the order of the outcomes, because the tests also check that each result stands at the
// index of its source.
std::vector<std::string> texts(const std::vector<JobOutcome>& outcomes) {
  std::vector<std::string> out;
  for (const auto& o : outcomes) out.push_back(text_of(o));
  return out;
}

// The last dot of the last path component decides: "a..docx" is Word, while "x.docx.txt" is not. A
// dot in a folder name does not count ("map.docx/notes"), and a name that is nothing but an
// extension (".docx") is Other.
TEST(OfficeKind, ByExtensionIgnoringCase) {
  struct Case {
    const char* path;
    OfficeKind kind;
  } cases[] = {
      {"/x/Rapport.DOCX", OfficeKind::Word},
      {"data.XLSB", OfficeKind::Excel},
      {"x.rtf", OfficeKind::Word},
      {"x.odt", OfficeKind::Word},
      {"x.ods", OfficeKind::Excel},
      {"map.v2/x.xlsm", OfficeKind::Excel},
      {".docx", OfficeKind::Other},
      {"notes", OfficeKind::Other},
      {"a..docx", OfficeKind::Word},
      {"x.csv", OfficeKind::Other},
      {"..", OfficeKind::Other},
      {"x.docx.txt", OfficeKind::Other},
      {"map.docx/notes", OfficeKind::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(office_kind(c.path), c.kind) << c.path;
}

TEST(OfficeOutput, LinesAreMatchedToJobsByIndex) {
  TempFolder dir;
  // Only the target of job 0 exists. An OK line for job 1 must therefore still end as an error,
  // which shows that the file itself is checked and not just the line.
  write_file(dir / "t0.pdf", "%PDF-");
  std::vector<RenderJob> jobs{{"s0", dir / "t0.pdf"}, {"s1", dir / "t1.pdf"}, {"s2", dir / "t2.pdf"}};
  const std::string t0 = dir / "t0.pdf";
  const std::string none = "ERROR: Word kon dit bestand niet omzetten";
  const std::string password =
      "ERROR: Dit bestand is beveiligd met een wachtwoord; open het in Office en sla het zonder wachtwoord "
      "op";
  // The index must name one of the three jobs, so 7, "x", "-0" and an empty field are ignored,
  // though "+1" is accepted as 1. The keyword must match exactly: " ERR" and "OK " do not count. A
  // job without a usable line gets the general message. In an ERR line the text is trimmed at the
  // ends, a TAB inside it is kept, and a mention of a password in either language gives the fixed
  // password message.
  struct Case {
    std::string output;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {none, none, none}},
      {"OK\t0\n", {t0, none, none}},
      {"OK\t1\n", {none, none, none}},  // no file at the target
      {"OK\t7\nOK\tx\nOK\t-0\nOK\t\n", {none, none, none}},
      {" ERR\t1\tx\nOK \t0\n", {none, none, none}},
      {"ERR\t+1\tThe PASSWORD is incorrect\n", {none, password, none}},
      {"ERR\t1\tWachtwoord onjuist", {none, password, none}},
      {"ERR\t2\t  boom  \n", {none, none, "ERROR: Omzetten mislukt: boom"}},
      {"ERR\t2\n", {none, none, "ERROR: Omzetten mislukt: "}},
      {"ERR\t 0 \tfirst\r\nOK\t0\r\n", {t0, none, none}},  // CRLF, and the later line wins
      {"OK\t0\nERR\t0\ta\tb\n", {"ERROR: Omzetten mislukt: a\tb", none, none}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(texts(parse_office_output(c.output, OfficeKind::Word, jobs)), c.expected) << c.output;
  }
}

TEST(OfficeScript, EncodingForPowerShellAndProfileUrl) {
  // PowerShell expects UTF-16LE under the Base64. "a" becomes the bytes 61 00, which encode to
  // "YQA=" with one padding sign; "abc" is six bytes, a multiple of three, and needs no padding.
  EXPECT_EQ(base64_utf16le(""), "");
  EXPECT_EQ(base64_utf16le("a"), "YQA=");
  EXPECT_EQ(base64_utf16le("ab"), "YQBiAA==");
  EXPECT_EQ(base64_utf16le("abc"), "YQBiAGMA");
  // Base64 with its padding comes in groups of four characters, so any other length would mean a
  // cut or unpadded script.
  EXPECT_EQ(encoded_office_script().size() % 4, 0u);
  EXPECT_EQ(file_url("/tmp/orvalde-pdf-1/profiel"), "file:///tmp/orvalde-pdf-1/profiel");
  // Slashes stay as separators and everything else outside the plain set is escaped byte by byte:
  // "é" is C3 A9 in UTF-8. The percent sign itself becomes %25, otherwise it would be read as the
  // start of an escape.
  EXPECT_EQ(file_url("/tmp/a b%/é"), "file:///tmp/a%20b%25/%C3%A9");
}

// A stand-in for LibreOffice: writes "{outdir}/{stem}.pdf" unless the source name says otherwise, and
// logs every start.
class FakeOffice : public ::testing::Test {
 protected:
  // Work files and documents get separate folders, so a test can require "tmp" to be empty
  // afterwards. The limits of 20 s are wide enough for a busy machine; tests that want a timeout
  // shorten them. The office runner is left at its default here.
  void SetUp() override {
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "docs");
    setup.temp_folder = dir / "tmp";
    setup.libreoffice_per_job = 20s;
    setup.office_base = 20s;
    setup.office_per_job = 20s;
    use_soffice("");
  }

  // `extra` runs after the arguments are read ($src, $name, $stem, $outdir, $profile are set).
  void use_soffice(const std::string& extra) {
    // Rewrites the same script file, so a later call replaces the earlier behaviour. The loop
    // leaves the last argument in $src, because the source comes last, and takes $outdir from the
    // argument after --outdir. The start is logged before `extra` runs, so a job that hangs is
    // logged as well, and `extra` may exit before the PDF is written. A name containing "bad"
    // exits with code 0 and no PDF: success by exit code alone.
    setup.soffice = write_script(dir / "soffice", R"(
log=")" + (dir / "soffice.log") + R"("
prev=""; outdir=""; profile="$1"
for a in "$@"; do
  if [ "$prev" = "--outdir" ]; then outdir="$a"; fi
  prev="$a"; src="$a"
done
name=$(basename "$src"); stem="${name%.*}"
echo "start $name" >> "$log"
)" + extra + R"(
case "$name" in *bad*) exit 0;; esac
printf '%%PDF-1.4 from %s\n' "$name" > "$outdir/$stem.pdf"
)");
  }

  // The content is plain text, which is enough because the fake scripts look at the name of the
  // source and do not read it.
  std::string doc(const std::string& name) {
    write_file(dir / ("docs/" + name), "document " + name);
    return dir / ("docs/" + name);
  }
  std::string log() { return read_file(dir / "soffice.log"); }

  TempFolder dir;
  OfficeSetup setup;
};

// Both sources have the stem "a". When the names are chosen no PDF exists yet, so the second job
// can avoid a.pdf only because the first has already claimed it.
TEST_F(FakeOffice, TargetsAreReservedBeforeRenderingAndNumberedFromTheFirstCandidate) {
  auto a_docx = doc("a.docx");
  auto a_xlsx = doc("a.xlsx");
  EXPECT_EQ(texts(office_to_pdf({a_docx, a_xlsx}, setup)),
            (std::vector<std::string>{dir / "docs/a.pdf", dir / "docs/a (2).pdf"}));
  // The content names its source, which proves that the workbook's PDF landed under the second
  // name and the two were not swapped.
  EXPECT_EQ(read_file(dir / "docs/a (2).pdf"), "%PDF-1.4 from a.xlsx\n");

  // Leaves a.pdf as the only PDF, so the first job now has to move to "a (2)" and the second has
  // to avoid that claim too.
  std::filesystem::remove(dir / "docs/a (2).pdf");
  // a.pdf exists now: the second candidate is built on the first candidate's stem, "a (2)".
  EXPECT_EQ(texts(office_to_pdf({a_docx, a_xlsx}, setup)),
            (std::vector<std::string>{dir / "docs/a (2).pdf", dir / "docs/a (2) (2).pdf"}));
}

TEST_F(FakeOffice, OtherFilesFailWithoutStartingARendererOrTakingAName) {
  auto txt = doc("a.txt");
  const std::string only =
      "ERROR: Alleen Word- (.doc, .docx) en Excel-bestanden (.xls, .xlsx) kunnen naar PDF";
  EXPECT_EQ(texts(office_to_pdf({txt}, setup)), (std::vector<std::string>{only}));
  // The fake logs each start, so a missing log means that it was not run at all.
  EXPECT_FALSE(exists(dir / "soffice.log"));
  // The text file comes first and shares the stem "a". Had it claimed a name, the Word document
  // would have been given "a (2).pdf".
  EXPECT_EQ(texts(office_to_pdf({txt, doc("a.docx")}, setup)),
            (std::vector<std::string>{only, dir / "docs/a.pdf"}));
}

TEST_F(FakeOffice, OneFailedJobDoesNotStopTheNext) {
  // The slow case also starts a sleep in the background, which would keep the output open if only
  // the shell were stopped. The text case does leave a file with the right name, but without the
  // PDF signature, and exits with code 0.
  use_soffice(
      R"(case "$name" in slow*) sleep 30 & sleep 30;; text*) echo hello > "$outdir/$stem.pdf"; exit 0;; esac)");
  // Long enough for a shell to start on a busy machine; the slow job still runs far past it.
  setup.libreoffice_per_job = 5s;
  auto outcomes =
      office_to_pdf({doc("bad.docx"), doc("slow.docx"), doc("text.docx"), doc("good.docx")}, setup);
  EXPECT_EQ(texts(outcomes), (std::vector<std::string>{"ERROR: LibreOffice kon dit bestand niet omzetten",
                                                       "ERROR: LibreOffice reageerde niet en is gestopt",
                                                       "ERROR: LibreOffice kon dit bestand niet omzetten",
                                                       dir / "docs/good.pdf"}));
  EXPECT_FALSE(exists(dir / "docs/bad.pdf"));
  EXPECT_FALSE(exists(dir / "docs/text.pdf"));  // not a PDF: never copied out
}

// The script creates docs/a.pdf after that name was reserved and before the result is put in
// place. The result must move on to the next free name and not overwrite the other file.
TEST_F(FakeOffice, AFileThatAppearsAtTheTargetDuringRenderingIsKept) {
  use_soffice(R"(echo theirs > ")" + (dir / "docs") + R"(/$stem.pdf")");
  EXPECT_EQ(texts(office_to_pdf({doc("a.docx")}, setup)), (std::vector<std::string>{dir / "docs/a (2).pdf"}));
  EXPECT_EQ(read_file(dir / "docs/a.pdf"), "theirs\n");
}

TEST_F(FakeOffice, TargetThatCannotBeWrittenGivesTheSaveMessage) {
  // Created before the script is installed; the script then deletes the whole docs folder, source
  // included, and puts a plain file at its path. Saving to docs/a.pdf then fails because its
  // parent is no folder.
  auto source = doc("a.docx");
  // The folder is replaced by a file while the document renders.
  use_soffice(R"(rm -rf ")" + (dir / "docs") + R"(" && touch ")" + (dir / "docs") + R"(")");
  auto outcomes = office_to_pdf({source}, setup);
  EXPECT_EQ(texts(outcomes),
            (std::vector<std::string>{"ERROR: Kan " + (dir / "docs/a.pdf") +
                                      " niet opslaan: Dit is geen map: " + (dir / "docs/a.pdf")}));
}

TEST_F(FakeOffice, PrivateWorkFolderWithLockedDownProfileIsRemovedAfterwards) {
  // The first argument carries the profile as a file URL; stripping the prefix gives its path. The
  // script records the mode of the work folder around it and looks up the macro setting, which
  // must therefore be written before the program starts. The path itself goes to a file outside
  // the work folder, since that folder is gone when the test reads it.
  use_soffice(R"SH(p="${profile#-env:UserInstallation=file://}"
stat -c 'mode %a' "$(dirname "$p")" >> "$log"
grep -o 'MacroSecurityLevel[^/]*<value>3' "$p/user/registrymodifications.xcu" >> "$log"
echo "$p" > ")SH" +
              (dir / "profile") + R"(")");
  EXPECT_EQ(texts(office_to_pdf({doc("a.docx")}, setup)), (std::vector<std::string>{dir / "docs/a.pdf"}));
  EXPECT_NE(log().find("mode 700"), std::string::npos) << log();
  // grep prints its match only when the level is followed by the value 3, so finding the name in
  // the log proves the value as well.
  EXPECT_NE(log().find("MacroSecurityLevel"), std::string::npos) << log();
  std::string profile = read_file(dir / "profile");
  EXPECT_EQ(profile.rfind(dir / "tmp/orvalde-pdf-", 0), 0u) << profile;
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

TEST_F(FakeOffice, NoRendererAtAll) {
  // The runner is not set and the path of soffice does not exist, so both ways are closed. The
  // message names Word or Excel according to the kind of each file.
  setup.soffice = dir / "missing-soffice";
  EXPECT_EQ(texts(office_to_pdf({doc("a.docx"), doc("b.xls")}, setup)),
            (std::vector<std::string>{
                "ERROR: Hiervoor is Microsoft Word of LibreOffice nodig; geen van beide is gevonden",
                "ERROR: Hiervoor is Microsoft Excel of LibreOffice nodig; geen van beide is gevonden"}));
}

// The Office script replaced by a fake runner: it reads OD_KIND and OD_JOBS like the real script.
TEST_F(FakeOffice, OfficeRunnerGetsOneRunPerKindWithAllItsJobs) {
  // OD_JOBS holds one "source TAB target" line per job, so counting its non-empty lines gives the
  // size of the run. The loop handles a line only if it ends in a newline, so the last job needs
  // one too. Indexes start at 0 in each run.
  setup.office_runner = write_script(dir / "runner", R"SH(
echo "$OD_KIND $(printf '%s' "$OD_JOBS" | grep -c .) $5" >> ")SH" +
                                                         (dir / "runner.log") + R"SH("
i=0
printf '%s' "$OD_JOBS" | while IFS="$(printf '\t')" read -r src dst; do
  printf '%%PDF-1.4\n' > "$dst"; printf 'OK\t%d\n' $i; i=$((i+1))
done
)SH");
  // The Excel file stands between two Word files. Word runs first with a.docx and b.doc as jobs 0
  // and 1, then Excel with c.xlsx as job 0, and the results must return to the order of the
  // request.
  auto outcomes = office_to_pdf({doc("a.docx"), doc("c.xlsx"), doc("b.doc")}, setup);
  EXPECT_EQ(texts(outcomes),
            (std::vector<std::string>{dir / "docs/a.pdf", dir / "docs/c.pdf", dir / "docs/b.pdf"}));
  EXPECT_EQ(read_file(dir / "runner.log"), "word 2 -EncodedCommand\nexcel 1 -EncodedCommand\n");
  EXPECT_FALSE(exists(dir / "soffice.log"));
}

TEST_F(FakeOffice, OfficeRunnerUnavailableOrUnfitFallsBackToLibreOffice) {
  // Exit code 10 without output lines makes the batch go to LibreOffice instead of failing. The
  // log line shows that the runner was tried first.
  setup.office_runner = write_script(dir / "runner", "echo run >> '" + (dir / "runner.log") + "'\nexit 10\n");
  EXPECT_EQ(texts(office_to_pdf({doc("a.docx")}, setup)), (std::vector<std::string>{dir / "docs/a.pdf"}));
  EXPECT_EQ(read_file(dir / "runner.log"), "run\n");
  // A TAB in a path would corrupt OD_JOBS: that batch never reaches the runner.
  EXPECT_EQ(texts(office_to_pdf({doc("t\tb.docx")}, setup)),
            (std::vector<std::string>{dir / "docs/t\tb.pdf"}));
  EXPECT_EQ(read_file(dir / "runner.log"), "run\n");
  EXPECT_EQ(log(), "start a.docx\nstart t\tb.docx\n");
}

TEST_F(FakeOffice, OfficeRunnerThatHangsIsStoppedAtItsDeadline) {
  // The background sleep inherits the output, so the test ends in time only if the whole process
  // group is stopped, not just the shell.
  setup.office_runner = write_script(dir / "runner", "sleep 30 &\nsleep 30\n");
  setup.office_base = 200ms;
  setup.office_per_job = 100ms;
  auto start = std::chrono::steady_clock::now();
  auto outcomes = office_to_pdf({doc("a.xlsx")}, setup);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_EQ(texts(outcomes),
            (std::vector<std::string>{
                "ERROR: Excel reageerde niet en is gestopt; probeer het bestand in Excel te openen"}));
  // A runner that hangs is final for its jobs: unlike an unavailable one, it does not lead to a
  // second try with LibreOffice.
  EXPECT_FALSE(exists(dir / "soffice.log"));
}

}  // namespace
}  // namespace od::documents
