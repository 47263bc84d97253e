#include "archives/zip_rename.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archives/archive_kinds.hpp"
#include "fixtures.hpp"

namespace od::archives {
namespace {

using test::TempDir;

std::vector<std::string> names(const std::string& p) {
  std::vector<std::string> out;
  auto listing = list_archive(p, ArchiveKind::Zip, std::nullopt);
  EXPECT_TRUE(listing) << listing.error();
  if (!listing) return out;
  for (auto& e : listing->entries) out.push_back(e.name);
  return out;
}

TEST(RenameInZip, FolderAndFile) {
  TempDir dir;
  std::string p = dir / "a.zip";
  test::write_file(p, test::raw_zip({{"bonnen/", ""}, {"bonnen/a.pdf", "A"}, {"x.txt", "X"}, {"bonnen/sub/b.pdf", "B"},
                                     {"2024/factuur.pdf", "F"}},
                                    "het commentaar"));
  ::chmod(p.c_str(), 0640);
  auto r = rename_in_archive(p, "bonnen/", "Stukken");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, "Stukken/");
  EXPECT_EQ(names(p), (std::vector<std::string>{"Stukken/", "Stukken/a.pdf", "x.txt", "Stukken/sub/b.pdf",
                                                "2024/factuur.pdf"}));
  auto f = rename_in_archive(p, "2024/factuur.pdf", " factuur-1.pdf ");
  ASSERT_TRUE(f) << f.error();
  EXPECT_EQ(*f, "2024/factuur-1.pdf");
  std::string bytes = test::read_file(p);
  EXPECT_EQ(bytes.substr(bytes.size() - 14), "het commentaar");
  struct stat st {};
  ::stat(p.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  TempDir out;
  ASSERT_EQ(std::system(("cd '" + out.path() + "' && unzip -qt '" + p + "' >/dev/null").c_str()), 0);
}

TEST(RenameInZip, RefusalsAndClashes) {
  TempDir dir;
  std::string p = dir / "a.zip";
  test::write_file(p, test::raw_zip({{"a.pdf", "A"}, {"B.pdf", "B"}, {"x", "X"}, {"y/", ""}, {"d/", ""}, {"z/q", ""}}));
  struct Case {
    const char* from;
    const char* to;
    const char* want;
  } cases[] = {
      {"a.pdf", "b.pdf", "Er staat al een bestand met de naam \"b.pdf\" in deze map van het archief."},
      {"x", "y", "Er staat al een bestand met de naam \"y\" in deze map van het archief."},
      {"d/", "z", "Er staat al een map met de naam \"z\" in deze map van het archief."},
      {"a.pdf", "  ", "Een naam mag niet leeg zijn en geen / of \\ bevatten."},
      {"a.pdf", "a/b", "Een naam mag niet leeg zijn en geen / of \\ bevatten."},
      {"a.pdf", "con", "Deze naam kan niet in Windows; bijvoorbeeld \"_con\" wel."},
      {"a.pdf", "a:b", "Deze naam kan niet in Windows; bijvoorbeeld \"a_b\" wel."},
      {"weg.pdf", "c.pdf", "\"weg.pdf\" staat niet (meer) in het archief."},
  };
  std::string before = test::read_file(p);
  for (const auto& c : cases) {
    auto r = rename_in_archive(p, c.from, c.to);
    ASSERT_FALSE(r) << c.from;
    EXPECT_EQ(r.error(), c.want);
  }
  EXPECT_EQ(test::read_file(p), before);
  auto same = rename_in_archive(p, "a.pdf", "A.PDF");
  ASSERT_TRUE(same) << same.error();

  test::write_file(dir / "enc.zip", test::raw_zip({{"a", "x"}, {"b", "y", 0, 0, 0x0001}}));
  EXPECT_EQ(rename_in_archive(dir / "enc.zip", "a", "c").error(),
            "Dit ZIP-bestand is beveiligd met een wachtwoord; de namen kunnen niet worden gewijzigd.");
  test::write_file(dir / "a.tar", test::tar_bytes({{"a", '0', "x"}}));
  EXPECT_EQ(rename_in_archive(dir / "a.tar", "a", "b").error(), "Namen wijzigen kan alleen in een ZIP-bestand.");
}

TEST(RenameInZip, CompressedBytesAndUnchangedFile) {
  TempDir dir;
  std::string p = dir / "m.zip";
  std::string data(50000, 'q');
  test::libzip_write(p, {{"bz", data, false, ZIP_CM_BZIP2}, {"df", data, false, ZIP_CM_DEFLATE}});
  struct stat before {};
  ::stat(p.c_str(), &before);
  ASSERT_TRUE(rename_in_archive(p, "bz", "bz"));
  struct stat same {};
  ::stat(p.c_str(), &same);
  EXPECT_EQ(same.st_ino, before.st_ino);
  ASSERT_TRUE(rename_in_archive(p, "bz", "nieuw.bz"));
  TempDir out;
  ASSERT_EQ(std::system(("cd '" + out.path() + "' && unzip -q '" + p + "'").c_str()), 0);
  EXPECT_EQ(test::read_file(out / "nieuw.bz"), data);
  EXPECT_EQ(test::read_file(out / "df"), data);
}

}  // namespace
}  // namespace od::archives

namespace od::archives {
namespace {

// Entries written from a stream carry a data descriptor after their data; it must travel with them.
TEST(RenameInZip, DataDescriptorsAreKept) {
  test::TempDir dir;
  std::string p = dir / "stream.zip";
  ASSERT_EQ(std::system(("cd '" + dir.path() + "' && printf 'gestreamd' > a.txt && echo tweede > b.txt"
                         " && zip -q - a.txt b.txt | cat > stream.zip").c_str()), 0);
  std::string bytes = test::read_file(p);
  ASSERT_EQ(bytes[6] & 0x08, 0x08);  // written through a pipe: the first entry has a descriptor
  auto r = rename_in_archive(p, "a.txt", "stroom.txt");
  ASSERT_TRUE(r) << r.error();
  test::TempDir out;
  ASSERT_EQ(std::system(("cd '" + out.path() + "' && unzip -q '" + p + "'").c_str()), 0);
  EXPECT_EQ(test::read_file(out / "stroom.txt"), "gestreamd");
  EXPECT_EQ(test::read_file(out / "b.txt"), "tweede\n");
}

}  // namespace
}  // namespace od::archives
