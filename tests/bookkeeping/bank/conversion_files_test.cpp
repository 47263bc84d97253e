#include "bookkeeping/bank/conversion_files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bookkeeping/bank/conversion.hpp"

namespace od::bookkeeping::bank {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/od-bank-XXXXXX";
    path_ = ::mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void touch(const std::string& path, const std::string& content = "x") {
  std::ofstream(path, std::ios::binary) << content;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WriteBesideSource, TakesTheFirstFreeName) {
  struct Case {
    std::string source;
    std::vector<std::string> existing;
    std::string created;
  };
  const Case cases[] = {
      {"bon.png", {}, "bon.jpg"},
      {"bon.png", {"bon.jpg"}, "bon (2).jpg"},
      {"bon.png", {"bon.jpg", "bon (2).jpg"}, "bon (3).jpg"},
      {"bon", {}, "bon.jpg"},
      {".profile", {}, ".profile.jpg"},
      {"a.b.png", {}, "a.b.jpg"},
      {"nota.", {}, "nota.jpg"},
      {"map.d/bon", {}, "map.d/bon.jpg"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directory(dir / "map.d");
    for (const auto& e : c.existing) touch(dir / e, "old");
    const auto created = write_beside_source(dir / c.source, "jpg", "new");
    ASSERT_TRUE(created.ok()) << created.error();
    EXPECT_EQ(*created, dir / c.created);
    EXPECT_EQ(slurp(*created), "new");
    for (const auto& e : c.existing) EXPECT_EQ(slurp(dir / e), "old");
  }
}

TEST(WriteBesideSource, NeverFollowsALinkOrOverwrites) {
  TempDir dir;
  fs::create_symlink(dir / "elders.txt", dir / "bon.jpg");  // dangling: must still count as taken
  const auto created = write_beside_source(dir / "bon.png", "jpg", "new");
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(*created, dir / "bon (2).jpg");
  EXPECT_FALSE(fs::exists(dir / "elders.txt"));
}

TEST(WriteBesideSource, ConcurrentWritersGetDistinctFiles) {
  TempDir dir;
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back(
        [&, i] { results[i] = write_beside_source(dir / "a.sta", "xml", std::to_string(i)).value(); });
  for (auto& t : threads) t.join();
  std::sort(results.begin(), results.end());
  EXPECT_EQ(std::unique(results.begin(), results.end()), results.end());
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(slurp(results[i]).size(), 1u);
}

TEST(WriteBesideSource, AFailedWriteLeavesNoFile) {
  TempDir dir;
  // A file-size limit makes the write fail half-way, as a full disk would.
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const auto r = write_beside_source(dir / "groot.sta", "xml", std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Kan " + (dir / "groot.xml") + " niet opslaan: File too large (os error 27)");
  EXPECT_FALSE(fs::exists(dir / "groot.xml"));

  const auto missing = write_beside_source(dir / "weg/bon.sta", "xml", "x");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(),
            "Kan " + (dir / "weg/bon.xml") + " niet opslaan: No such file or directory (os error 2)");
}

TEST(ReadInputFile, ErrorsQuoteThePathAsReceived) {
  TempDir dir;
  EXPECT_EQ(read_input_file("niet/hier.sta").error(), "Bestand niet gevonden: niet/hier.sta");
  EXPECT_EQ(read_input_file(dir.path()).error(),
            "Kan " + dir.path() + " niet lezen: Is a directory (os error 21)");
  touch(dir / "a.sta", "inhoud");
  EXPECT_EQ(read_input_file(dir / "a.sta").value(), "inhoud");

  // Too large to read whole: refused before any byte is read.
  const int fd = ::open((dir / "groot.sta").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(max_input_bytes) + 1), 0);
  ::close(fd);
  EXPECT_EQ(read_input_file(dir / "groot.sta").error(),
            "Kan " + (dir / "groot.sta") + " niet lezen: het bestand is groter dan 512 MiB");
}

TEST(ReadInputFile, PermissionDenied) {
  // Root reads everything, so the read runs as an unprivileged user in a child process.
  TempDir dir;
  touch(dir / "geheim.sta");
  ::chmod((dir / "geheim.sta").c_str(), 0600);
  ::chmod(dir.path().c_str(), 0755);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    const auto r = read_input_file(dir / "geheim.sta");
    const std::string text = r.ok() ? "gelezen" : r.error();
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(text, "Geen toegang tot " + (dir / "geheim.sta"));
}

TEST(ConvertBankFile, WritesBesideTheSource) {
  TempDir dir;
  touch(dir / "rekening.sta",
        ":20:R\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR1,\r\n:62F:C240101EUR1,\r\n-\r\n");
  const auto first = convert_bank_file(dir / "rekening.sta", true);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->created, dir / "rekening.xml");
  EXPECT_TRUE(first->warnings.empty());
  EXPECT_NE(slurp(first->created).find("<IBAN>NL00BANK0123456789</IBAN>"), std::string::npos);
  const auto second = convert_bank_file(dir / "rekening.sta", true);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second->created, dir / "rekening (2).xml");

  const auto back = convert_bank_file(first->created, false);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back->created, dir / "rekening (2).sta");

  // A failed conversion writes nothing.
  touch(dir / "kapot.xml", "<Document><BkToCstmrStmt><Stmt>");
  EXPECT_FALSE(convert_bank_file(dir / "kapot.xml", false).ok());
  EXPECT_FALSE(fs::exists(dir / "kapot.sta"));
  EXPECT_EQ(convert_bank_file(dir / "geen.sta", true).error(),
            "Bestand niet gevonden: " + (dir / "geen.sta"));
}

// Statements of `entries` entries each, with the same reference on the first and the last statement.
std::string large_mt940(int statements, int entries) {
  std::string out;
  for (int n = 0; n < statements; ++n) {
    const std::string ref = n == 0 || n == statements - 1 ? "DUBBEL" : "S" + std::to_string(n);
    out += ":20:" + ref + "\r\n:25:NL91ABNA0417164300EUR\r\n:28C:" + std::to_string(n + 1) +
           "/1\r\n:60F:C240101EUR0,\r\n";
    for (int i = 0; i < entries; ++i)
      out += ":61:240101C1,00NTRFREF" + std::to_string(i) + "\r\n:86:/NAME/Leverancier " + std::to_string(i) +
             " BV/REMI/Factuur " + std::to_string(n * entries + i) + "\r\n";
    out += ":62F:C240101EUR" + std::to_string(entries) + ",00\r\n-\r\n";
  }
  return out;
}

TEST(ConvertBankFile, LargeFileIsWrittenInPartsWithTheSameResult) {
  TempDir dir;
  const std::string text = large_mt940(60, 100);
  touch(dir / "groot.sta", text);
  const auto file = convert_bank_file(dir / "groot.sta", true);
  ASSERT_TRUE(file.ok()) << file.error();
  // The whole text made in memory is the reference; the stamps differ, so they are cut out of both.
  const auto whole = convert_bank_statement(text, true, "2024-01-01T00:00:00Z", "20240101000000");
  ASSERT_TRUE(whole.ok());
  auto without_stamps = [](std::string xml) {
    for (const char* tag : {"<MsgId>", "<CreDtTm>"})
      for (auto at = xml.find(tag); at != std::string::npos; at = xml.find(tag, at + 1))
        xml.erase(at, xml.find('<', at + 1) - at);
    return xml;
  };
  const std::string written = slurp(file->created);
  ASSERT_GT(written.size(), 2u << 20);
  EXPECT_EQ(without_stamps(written), without_stamps(whole->text));
  // A repeated reference is known before its first statement is written.
  EXPECT_NE(written.find("<Id>DUBBEL-1/1</Id>"), std::string::npos);
  EXPECT_NE(written.find("<Id>DUBBEL-60/1</Id>"), std::string::npos);
}

TEST(ConvertBankFile, FaultAfterTheFirstPartsLeavesNoFile) {
  struct Case {
    const char* what;
    std::string tail;  // appended after statements that already give more than a megabyte of output
    std::string error;
  };
  const std::vector<Case> cases = {
      {"invalid entry line",
       ":20:X\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR0,\r\n:61:kapot\r\n:62F:C240101EUR0,\r\n",
       "Ongeldige boekingsregel: :61:kapot"},
      {"sum too large",
       ":20:GROOT\r\n:25:NL00BANK0123456789\r\n:60F:C240101EUR0,\r\n:61:240101C9999999999999,\r\n"
       ":61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n"
       ":61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n"
       ":61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n:61:240101C9999999999999,\r\n"
       ":62F:C240101EUR0,\r\n",
       "De bedragen in afschrift GROOT zijn samen te groot om te verwerken"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    touch(dir / "a.sta", large_mt940(40, 100) + c.tail);
    const auto r = convert_bank_file(dir / "a.sta", true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

TEST(FileBesideSource, KeptOnlyWhenCommitted) {
  TempDir dir;
  touch(dir / "a.sta");
  {
    auto dropped = FileBesideSource::create(dir / "a.sta", "xml");
    ASSERT_TRUE(dropped.ok());
    ASSERT_TRUE(dropped->write("half").ok());
    EXPECT_TRUE(fs::exists(dir / "a.xml"));
    // Another result meanwhile takes the next free name.
    auto other = FileBesideSource::create(dir / "a.sta", "xml");
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other->write("heel").ok());
    const auto kept = other->commit();
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(*kept, dir / "a (2).xml");
  }
  EXPECT_FALSE(fs::exists(dir / "a.xml"));
  EXPECT_EQ(slurp(dir / "a (2).xml"), "heel");
}

}  // namespace
}  // namespace od::bookkeeping::bank
