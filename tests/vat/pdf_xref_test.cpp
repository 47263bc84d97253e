/*
 * Checks the update builder that works from a file descriptor and the PDF's cross-reference data
 * against build_pdf_update, which gets the whole file as bytes. Files come from qpdf, from
 * make_pdf, or from hybrid_pdf for a layout written by hand. indexed_update opens the file and
 * returns an outcome plus, on success, the tail to compare. Where the outcome is `update`, the
 * tails must be equal byte for byte; the last test covers files that must end in cannot_place or
 * unsure.
 */
#include "vat/pdf_xref.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "vat/pdf_vat_check.hpp"
#include "vat/vat_test_support.hpp"

namespace od::vat {
namespace {

using namespace test;

// Holds the descriptor for one scope, so it is closed on every way out, also when an exception
// passes through.
struct OpenFile {
  explicit OpenFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY)) {}
  ~OpenFile() { ::close(fd); }
  int fd;
};

IndexedUpdate indexed_update(const std::string& path, std::string_view text) {
  OpenFile f(path);
  // `f` stays open until the return value has been built, so the builder can read through the
  // descriptor during the whole call. The size passed in is that of the file at this moment.
  return build_pdf_update_indexed(PdfFileReader(f.fd, read_file(path).size()), text);
}

// The cross-reference route must build the very bytes that the whole-file
// scan builds, for every layout qpdf writes.
TEST(PdfXref, SameUpdateAsTheWholeFileScan) {
  if (!has_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  TempDir dir;
  PdfSpec spec;
  spec.info = "4 0 R";
  spec.id = "[<0a0b> <0a0b>]";
  spec.extra[4] = "<< /Producer (Ontwerp) /Title (Bon) >>";
  std::string source = dir.file("source.pdf");
  write_file(source, make_pdf(spec));
  // The options go into the command unquoted, so that the shell splits an entry such as
  // "--linearize --object-streams=generate" into two arguments; the paths stand in single quotes.
  const char* layouts[] = {"", "--object-streams=generate", "--linearize",
                           "--linearize --object-streams=generate",
                           "--object-streams=disable --compress-streams=n"};
  for (const char* options : layouts) {
    std::string path = dir.file("layout.pdf");
    auto r = run(std::string("qpdf ") + options + " '" + source + "' '" + path + "'");
    // qpdf exits with 3 when it wrote its output but had warnings, so that status still leaves a
    // usable file.
    ASSERT_TRUE(r.status == 0 || r.status == 3) << r.output;
    auto indexed = indexed_update(path, "x");
    auto scanned = build_pdf_update(read_file(path), "x");
    ASSERT_EQ(indexed.outcome, IndexedOutcome::update) << options;
    ASSERT_TRUE(scanned) << options;
    EXPECT_EQ(indexed.update->tail, scanned->tail) << options;
  }
  // After an update of our own the route follows /Prev to the older sections.
  std::string path = dir.file("twice.pdf");
  run("qpdf --object-streams=generate '" + source + "' '" + path + "'");
  std::string bytes = read_file(path);
  FileStamp stamp{bytes.size(), mtime_of(path)};
  ASSERT_EQ(store_pdf_vat_check(path, bytes, stamp, "een").status, PlaceStatus::stored);
  auto again = indexed_update(path, "twee");
  ASSERT_EQ(again.outcome, IndexedOutcome::update);
  // The file is read again because the store changed it: `bytes` still holds the state before
  // "een".
  EXPECT_EQ(again.update->tail, build_pdf_update(read_file(path), "twee")->tail);
}

// A hybrid file: the classic table leaves out the Info object, which only
// the cross-reference stream named by /XRefStm lists.
std::string hybrid_pdf() {
  std::string out = "%PDF-1.5\n";
  // Indexed by object number; slot 0 stays unused, since object 0 is the head of the free list and
  // has no body.
  std::size_t offsets[6] = {};
  const char* bodies[] = {
      nullptr, "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>", "<< /Producer (Hybride) >>"};
  for (int n = 1; n <= 4; ++n) {
    offsets[n] = out.size();
    out += std::to_string(n) + " 0 obj\n" + bodies[n] + "\nendobj\n";
  }
  offsets[5] = out.size();
  // One row in the widths /W [1 4 2]: type 1 (in use), a four-byte big-endian offset, a two-byte
  // generation 0. That makes 7 bytes, the /Length below. The top two offset bytes are fixed at
  // zero, so object 4 must start below 65536. /Index [4 1] says that the row is for object 4
  // alone.
  std::string row = std::string("\x01", 1) + static_cast<char>(0) + static_cast<char>(0) +
                    static_cast<char>(offsets[4] >> 8) + static_cast<char>(offsets[4] & 0xFF) +
                    std::string(2, '\0');
  out += "5 0 obj\n<< /Type /XRef /Size 6 /W [1 4 2] /Index [4 1] /Length 7 >>\nstream\n" + row +
         "\nendstream\nendobj\n";
  std::size_t xref = out.size();
  // The section covers objects 0 to 3, so a reader that stops at this table finds no object 4.
  out += "xref\n0 4\n0000000000 65535 f\r\n";
  for (int n = 1; n <= 3; ++n) {
    char entry[24];
    // A classic entry is exactly 20 bytes: ten digits, a blank, five digits, a blank, the letter
    // and CR LF. Readers compute positions from that width.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", offsets[n]);
    out += entry;
  }
  out += "trailer\n<< /Size 6 /Root 1 0 R /Info 4 0 R /XRefStm " + std::to_string(offsets[5]) +
         " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return out;
}

TEST(PdfXref, HybridFileFollowsXRefStm) {
  TempDir dir;
  std::string path = dir.file("hybride.pdf");
  write_file(path, hybrid_pdf());
  auto indexed = indexed_update(path, "h");
  ASSERT_EQ(indexed.outcome, IndexedOutcome::update);
  // The old /Producer can only be in the tail if the Info object was found through /XRefStm; the
  // new key is added behind it.
  EXPECT_NE(indexed.update->tail.find("4 0 obj\n<< /Producer (Hybride) /Orvalde (h) >>"), std::string::npos);
  EXPECT_EQ(indexed.update->tail, build_pdf_update(read_file(path), "h")->tail);
  std::string bytes = read_file(path);
  // qpdf has a remark on the hand-made fixture itself; the update must add none.
  auto before = has_tool("qpdf") ? run("qpdf --check '" + path + "'") : RunResult{0, {}};
  auto stored = store_pdf_vat_check_indexed(path, FileStamp{bytes.size(), mtime_of(path)}, "h");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, PlaceStatus::stored);
  if (has_tool("qpdf")) {
    auto check = run("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, before.status) << check.output;
    // Counts occurrences of the word, so that the warnings before and after the update can be
    // compared by number and not by text.
    auto warnings = [](const std::string& text) {
      std::size_t count = 0;
      for (auto at = text.find("WARNING"); at != std::string::npos; at = text.find("WARNING", at + 1))
        ++count;
      return count;
    };
    EXPECT_EQ(warnings(check.output), warnings(before.output)) << check.output;
    EXPECT_EQ(check.output.find("ERROR"), std::string::npos) << check.output;
    EXPECT_NE(run("pdfinfo -custom '" + path + "'").output.find("Hybride"), std::string::npos);
  }
  EXPECT_EQ(read_pdf_vat_check(read_file(path)), "h");
}

// Two kinds of answer are kept apart: cannot_place for a certified file or one with bytes before
// the header, unsure when startxref is missing or an offset does not lead to its object.
TEST(PdfXref, RefusalsAndDoubts) {
  TempDir dir;
  PdfSpec certified;
  certified.extra[1] = "<< /Type /Catalog /Pages 2 0 R /Perms << /DocMDP 5 0 R >> >>";
  PdfSpec prefixed;
  // make_pdf counts offsets from "%PDF-", so one byte in front puts object 1 at position 16 while
  // the table says 15.
  prefixed.prefix = "x";
  std::string no_startxref = make_pdf({});
  // The replacement has the same length, so nothing else in the file shifts; only the keyword is
  // no longer found.
  no_startxref.replace(no_startxref.rfind("startxref"), 9, "startxreF");
  std::string broken_offset = make_pdf({});
  // The catalog starts at 15, after a 9-byte header line and a 6-byte binary comment. Changing the
  // last digit makes the table say 16, one byte into "1 0 obj".
  broken_offset.replace(broken_offset.find("0000000015 00000 n") + 9, 1, "6");
  struct Case {
    const char* name;
    std::string pdf;
    IndexedOutcome outcome;
  };
  const Case cases[] = {
      {"certified", make_pdf(certified), IndexedOutcome::cannot_place},
      {"bytes before the header", make_pdf(prefixed), IndexedOutcome::cannot_place},
      {"no startxref at the end", no_startxref, IndexedOutcome::unsure},
      {"catalog offset wrong", broken_offset, IndexedOutcome::unsure},
  };
  for (const auto& c : cases) {
    std::string path = dir.file("case.pdf");
    write_file(path, c.pdf);
    EXPECT_EQ(indexed_update(path, "t").outcome, c.outcome) << c.name;
  }
}

}  // namespace
}  // namespace od::vat
