// PAX extended headers that change where an entry's data lies or what it is called: the listing and the
// extraction must see the same entries as GNU tar, bsdtar and Python's tarfile, so nothing can be smuggled
// past one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "archives/archive_kinds.hpp"
#include "archives/extract.hpp"
#include "archives/tar_walker.hpp"
#include "common/run_command.hpp"
#include "common/temp_dir.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

std::string pax_header(const std::string& records, char type = 'x') {
  return test::tar_header("PaxHeader", type, records.size(), 0) + test::tar_padded(records);
}

std::string file_member(const std::string& name, const std::string& data,
                        const std::string& size_field = "") {
  return test::tar_header(name, '0', data.size(), 1'700'000'000, "", size_field) + test::tar_padded(data);
}

std::string end_blocks() { return std::string(1024, '\0'); }

// 1,024 bytes whose second block looks like the header of another file.
std::string smuggling_data() {
  std::string hidden = test::tar_header("gesmokkeld.txt", '0', 5, 0) + test::tar_padded("boos!");
  return std::string(512, 'a') + hidden.substr(0, 512);
}

// Regular files (and folders, with "/") as the outside readers list them; none when a reader refuses.
std::optional<std::vector<std::string>> oracle_listing(const std::string& tool, const std::string& path) {
  std::string command;
  if (tool == "python3") {
    command =
        "/usr/bin/python3 -c 'import sys, tarfile\n"
        "for m in tarfile.open(sys.argv[1]):\n"
        "  if m.isreg(): print(m.name, m.size)\n"
        "  elif m.isdir(): print(m.name + \"/\", 0)' '" +
        path + "'";
  } else {
    // Both tars print "-" for a regular file and "d" for a folder; the size is the field before the date.
    command = tool + " -tvf '" + path + "'";
  }
  auto result = test::run(command);
  if (result.status != 0) return std::nullopt;
  std::vector<std::string> out;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    if (tool == "python3") {
      out.push_back(line);
      continue;
    }
    if (line.empty() || (line[0] != '-' && line[0] != 'd')) continue;
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    // GNU: mode owner size date time name; bsdtar: mode links uid gid size month day year name.
    const bool gnu = tool == "tar";
    std::string size = gnu ? f[2] : f[4];
    std::string name = f.back();
    if (line[0] == 'd') {
      if (name.back() != '/') name += '/';
      size = "0";
    }
    out.push_back(name + " " + size);
  }
  return out;
}

std::vector<std::string> our_listing(const Listing& l) {
  std::vector<std::string> out;
  for (const auto& e : l.entries)
    out.push_back(e.name + (e.dir && e.name.back() != '/' ? "/" : "") + " " + std::to_string(e.size));
  return out;
}

TEST(TarPax, LayoutRecordsAreHonouredAsTheOtherReadersDo) {
  const std::string big_record = test::pax_record("size", std::to_string(10ull << 30));
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> listing;  // "name size"; empty with an error
    std::string error;
    bool oracles_agree = true;  // the outside readers must list the same (or refuse too)
  } cases[] = {
      {"size over a zero size field",
       pax_header(test::pax_record("size", "1024")) + file_member("een.bin", "", "00000000000") +
           smuggling_data() + end_blocks(),
       {"een.bin 1024"}},
      {"size over the largest size field",  // as writers do for members of 8 GiB and more
       pax_header(test::pax_record("size", "700")) +
           test::tar_header("twee.bin", '0', 0, 0, "", "77777777777") +
           test::tar_padded(std::string(700, 'b')) + file_member("daarna.txt", "na") + end_blocks(),
       {"twee.bin 700", "daarna.txt 2"}},
      {"path and an emptied path",
       pax_header(test::pax_record("path", "lange/map/naam met spatie.txt")) + file_member("kort.txt", "x") +
           pax_header(test::pax_record("path", "")) + file_member("eigen.txt", "y") + end_blocks(),
       {"lange/map/naam met spatie.txt 1", "eigen.txt 1"},
       "",
       false},  // the tars' listings split names at spaces
      {"linkpath of a link that is not listed",
       pax_header(test::pax_record("linkpath", std::string(150, 'd') + "/doel")) +
           test::tar_header("koppeling", '2', 0, 0) + file_member("gewoon.txt", "g") + end_blocks(),
       {"gewoon.txt 1"}},
      {"records with other keys between",
       pax_header(test::pax_record("mtime", "1700000000.5") + test::pax_record("size", "3") +
                  test::pax_record("uname", "boekhouder")) +
           file_member("drie.txt", "", "00000000000") + test::tar_padded("abc") + end_blocks(),
       {"drie.txt 3"}},
      {"a size past the end of the archive",
       pax_header(big_record) + file_member("groot.bin", "") + end_blocks(),
       {},
       "Het TAR-archief is niet te lezen: onverwacht einde van het archief",
       false},  // Python lists it and stops quietly at the end
      {"a malformed record",
       pax_header("12 path=ab\n") + file_member("x.txt", "x") + end_blocks(),
       {},
       "Het TAR-archief is niet te lezen: ongeldige uitgebreide kopregel",
       false},
      {"a size that is no number",
       pax_header(test::pax_record("size", "12a")) + file_member("x.txt", "x") + end_blocks(),
       {},
       "Het TAR-archief is niet te lezen: ongeldige grootte in een uitgebreide kopregel",
       false},  // Python reads it as 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir / "a.tar";
    test::write_file(path, c.bytes);
    auto listing = list_archive(path, ArchiveKind::Tar, std::nullopt);
    if (!c.error.empty()) {
      ASSERT_FALSE(listing);
      EXPECT_EQ(listing.error(), c.error);
    } else {
      ASSERT_TRUE(listing) << listing.error();
      EXPECT_EQ(our_listing(*listing), c.listing);
    }
    if (c.oracles_agree) {
      for (const char* tool : {"python3", "tar", "bsdtar"}) {
        if (!test::has_tool(tool)) continue;
        auto theirs = oracle_listing(tool, path);
        if (c.error.empty()) {
          ASSERT_TRUE(theirs) << tool;
          EXPECT_EQ(*theirs, c.listing) << tool;
        } else {
          EXPECT_FALSE(theirs) << tool;
        }
      }
    }

    // Extraction writes exactly the listed files, with the bytes the size record covers.
    TempDir target;
    ExtractOptions options;
    options.target = target.path();
    auto extracted = extract_archive_to(path, options, nullptr);
    if (!c.error.empty()) {
      EXPECT_FALSE(extracted);
      continue;
    }
    ASSERT_TRUE(extracted) << extracted.error();
    std::vector<std::string> written;
    for (const auto& f : test::files_below(target.path()))
      written.push_back(f + " " + std::to_string(test::read_file(target / f).size()));
    std::vector<std::string> want = c.listing;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(written, want);
  }
}

TEST(TarPax, WalkerReportsLinkTargetsAndTimes) {
  std::string bytes =
      pax_header(test::pax_record("linkpath", "lang/doel") + test::pax_record("mtime", "-5.25")) +
      test::tar_header("koppeling", '2', 0, 0, "kort") + test::tar_header("ander", '1', 0, 7, "vast") +
      pax_header(test::pax_record("path", "globaal.txt"), 'g') + file_member("eigen.txt", "e") + end_blocks();
  MemoryReader source(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::vector<std::string> seen;
  auto err = walk_tar(source, [&](const TarEntry& e, ByteReader&) -> Result<void> {
    seen.push_back(e.name + "|" + e.link_name + "|" + std::to_string(e.mtime.value_or(99)));
    return ok();
  });
  ASSERT_FALSE(err) << err->text;
  // A global record is not applied: the readers disagree on it.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"koppeling|lang/doel|-5", "ander|vast|7", "eigen.txt||1700000000"}));
}

}  // namespace
}  // namespace od::archives
