/*
 * Checks that a text can be stored in a PDF's Info dictionary by appending an update, with the
 * existing bytes left as they were. Some tests compare the bytes built in memory; others write a
 * file, store the text through the path, and read it back with this code, qpdf and pdfinfo. A
 * store needs the file's bytes together with a stamp of its size and time, so each test reads and
 * stamps the file just before storing. Files that can't take an update must come out unchanged.
 */
#include "vat/pdf_vat_check.hpp"

#include <gtest/gtest.h>
#include <zlib.h>

#include "vat/vat_test_support.hpp"

namespace od::vat {
namespace {

using test::make_pdf;
using test::PdfSpec;
using test::read_file;
using test::run;
using test::TempDir;
using test::write_file;

// qpdf --check and poppler's pdfinfo as independent readers of what we wrote.
void expect_valid_pdf(const std::string& path, const std::string& stored) {
  // A nonzero exit status covers errors, and the output is searched as well so that a mere warning
  // about the appended section also fails.
  auto check = run("qpdf --check '" + path + "'");
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output.find("WARNING"), std::string::npos) << check.output;
  auto info = run("pdfinfo -custom '" + path + "'");
  EXPECT_NE(info.output.find("Orvalde:"), std::string::npos) << info.output;
  // A value with parentheses or a backslash isn't looked up in the pdfinfo output; the test that
  // stores one compares it through read_pdf_vat_check instead.
  if (stored.find_first_of("()\\") == std::string::npos) {
    EXPECT_NE(info.output.find(stored), std::string::npos) << info.output;
  }
}

std::string store_bytes(TempDir& dir, const std::string& name, const std::string& pdf,
                        const std::string& text, PlaceStatus expected = PlaceStatus::stored) {
  std::string path = dir.file(name);
  write_file(path, pdf);
  std::string bytes = read_file(path);
  // The stamp has to be taken after the write, because it must describe the very file that the
  // store is going to append to.
  FileStamp stamp{bytes.size(), test::mtime_of(path)};
  auto result = store_pdf_vat_check(path, bytes, stamp, text);
  EXPECT_EQ(result.status, expected) << result.error.message();
  return path;
}

TEST(PdfVatCheck, GoldenUpdateWithoutInfoAndWithoutFinalLineEnd) {
  PdfSpec spec;
  // With a size of 10 the object numbers in use are below 10, so the new Info object becomes 10
  // and the updated size 11.
  spec.size = 10;
  spec.final_newline = false;
  std::string pdf = make_pdf(spec);
  auto update = build_pdf_update(pdf, "{\"a\":1}");
  ASSERT_TRUE(update);
  // The file lacks a final line end, so the update begins with one and the object starts a byte
  // later than the old end.
  std::uint64_t off = pdf.size() + 1;
  std::string object = "10 0 obj\n<< /Orvalde ({\"a\":1}) >>\nendobj\n";
  std::uint64_t xoff = off + object.size();
  char entry[32];
  // A classic table entry is exactly 20 bytes: 10 digits, a space, 5 digits, a space, the n and a
  // two-byte line end. Readers find entries by that fixed width.
  std::snprintf(entry, sizeof entry, "%010llu 00000 n\r\n", static_cast<unsigned long long>(off));
  // Skips the 9 letters of startxref and the newline. The old offset that follows must come back
  // as /Prev, which links the new section to the earlier ones.
  auto prev = pdf.substr(pdf.rfind("startxref") + 10);
  prev = prev.substr(0, prev.find('\n'));
  std::string expected = "\n" + object + "xref\n10 1\n" + entry +
                         "trailer\n<< /Size 11 /Root 1 0 R /Info 10 0 R /Prev " + prev + " >>\nstartxref\n" +
                         std::to_string(xoff) + "\n%%EOF\n";
  EXPECT_EQ(update->tail, expected);
  EXPECT_EQ(update->off, off);

  TempDir dir;
  auto path = store_bytes(dir, "golden.pdf", pdf, "{\"a\":1}");
  EXPECT_EQ(read_file(path), pdf + expected);
  expect_valid_pdf(path, "{\"a\":1}");
}

TEST(PdfVatCheck, RenewsTheInfoObjectKeepingItsEntries) {
  PdfSpec spec;
  spec.size = 20;
  spec.info = "4 0 R";
  spec.id = "[<0102> <0102>]";
  // The escaped parentheses have to be copied exactly, while the comment and its line end should
  // vanish between the entries.
  spec.extra[4] = "<< /Producer (Maker \\(1\\)) %note\n /CreationDate (D:20250101) >>";
  std::string pdf = make_pdf(spec);
  auto update = build_pdf_update(pdf, "tekst");
  ASSERT_TRUE(update);
  EXPECT_NE(update->tail.find(
                "4 0 obj\n<< /Producer (Maker \\(1\\)) /CreationDate (D:20250101) /Orvalde (tekst) >>"),
            std::string::npos)
      << update->tail;
  // Object 4 is written again under its own number, so the size stays 20.
  EXPECT_NE(update->tail.find("<< /Size 20 /Root 1 0 R /Info 4 0 R /Prev "), std::string::npos);
  EXPECT_NE(update->tail.find(" /ID [<0102> <0102>] >>"), std::string::npos);

  TempDir dir;
  auto path = store_bytes(dir, "info.pdf", pdf, "tekst");
  expect_valid_pdf(path, "tekst");
  EXPECT_NE(run("pdfinfo '" + path + "'").output.find("Maker (1)"), std::string::npos);
}

TEST(PdfVatCheck, SecondSaveReplacesTheValueAndKeepsThePrefix) {
  PdfSpec spec;
  spec.info = "4 0 R";
  spec.extra[4] = "<< /Title (Factuur) >>";
  TempDir dir;
  std::string pdf = make_pdf(spec);
  auto path = store_bytes(dir, "twice.pdf", pdf, "eerste");
  std::string once = read_file(path);
  // The first save changed the length and time of the file, so the earlier stamp no longer fits
  // and a new one is needed.
  FileStamp stamp{once.size(), test::mtime_of(path)};
  ASSERT_EQ(store_pdf_vat_check(path, once, stamp, "twee (b) \\ c").status, PlaceStatus::stored);
  std::string twice = read_file(path);
  EXPECT_EQ(twice.substr(0, pdf.size()), pdf);
  // The second save appends too: everything the first one wrote is still there, and a reader
  // reaches the newer object first.
  EXPECT_EQ(twice.substr(0, once.size()), once);
  // What is left after this cut was written by the second save alone. One /Orvalde in it means the
  // old entry was dropped on copying, not joined by a second.
  std::string last_object = twice.substr(once.size());
  EXPECT_EQ(last_object.find("/Orvalde"), last_object.rfind("/Orvalde"));
  EXPECT_NE(last_object.find("/Title (Factuur)"), std::string::npos);
  EXPECT_EQ(read_pdf_vat_check(twice), "twee (b) \\ c");
  expect_valid_pdf(path, "twee (b) \\ c");
}

TEST(PdfVatCheck, CannotPlaceLeavesTheFileAlone) {
  PdfSpec missing_info;
  missing_info.info = "7 0 R";
  PdfSpec prefixed;
  prefixed.prefix = "junk\n";
  PdfSpec certified;
  certified.extra[4] = "<< /DocMDP 5 0 R >>";
  PdfSpec huge_size;
  huge_size.size = 4;
  std::string too_large = make_pdf(huge_size);
  // This is 2^32, the first size that no longer fits in 32 bits.
  too_large.replace(too_large.find("/Size 4"), 7, "/Size 4294967296");
  std::string no_startxref = make_pdf({});
  // The changed word has the same length, so nothing else in the file moves.
  no_startxref.replace(no_startxref.rfind("startxref"), 9, "startxreF");
  std::string stream_without_type = make_pdf({});
  // The search includes the newline and the 0 so that it hits the table and not the startxref
  // line. The offset stored there now leads to an object header.
  stream_without_type.replace(stream_without_type.rfind("xref\n0"), 4, "9 0 obj");

  const std::pair<const char*, std::string> cases[] = {
      {"no startxref", no_startxref},
      {"Info object missing", make_pdf(missing_info)},
      {"bytes before the header", make_pdf(prefixed)},
      {"certified", make_pdf(certified)},
      {"size above 32 bits", too_large},
      {"stream section without /Type /XRef", stream_without_type},
  };
  TempDir dir;
  for (const auto& [name, pdf] : cases) {
    auto path = store_bytes(dir, "x.pdf", pdf, "t", PlaceStatus::cannot_place);
    // A refusal has to come before any write, so the comparison covers the whole file.
    EXPECT_EQ(read_file(path), pdf) << name;
  }
}

TEST(PdfVatCheck, ChangedFileIsNotAppendedTo) {
  TempDir dir;
  std::string path = dir.file("changed.pdf");
  std::string pdf = make_pdf({});
  write_file(path, pdf);
  // The stamp claims one byte less than the file holds, as if something was added after it was
  // read. Offsets worked out from the old bytes would then be wrong, so nothing may be appended.
  // The status is write_error, unlike the refusals for files whose form doesn't allow an update.
  FileStamp stale{pdf.size() - 1, test::mtime_of(path)};
  auto result = store_pdf_vat_check(path, pdf, stale, "t");
  EXPECT_EQ(result.status, PlaceStatus::write_error);
  EXPECT_EQ(read_file(path), pdf);
}

TEST(PdfVatCheck, ReaderTakesTheLastStringValue) {
  EXPECT_EQ(read_pdf_vat_check("<< /Orvalde (oud) >> << /Orvalde <FEFF0041> >>"), "A");
  // The search passes over a key at the very end and one with a number, and goes back to the last
  // key that does hold a string.
  EXPECT_EQ(read_pdf_vat_check("<< /Orvalde (oud) >> << /Orvalde 12 >> /Orvalde"), "oud");
  EXPECT_EQ(read_pdf_vat_check("<< /Orvalde (a\\)b) >>"), "a)b");
  EXPECT_FALSE(read_pdf_vat_check("%PDF-1.4 no key"));
  EXPECT_FALSE(read_pdf_vat_check("/Orvalde /Name"));
}

// Object streams made by qpdf: Info inside a compressed object stream and a
// cross-reference stream as the last section.
class PdfFromQpdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::has_tool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
    PdfSpec spec;
    spec.info = "4 0 R";
    spec.extra[4] = "<< /Producer (Ontwerp) /Title (Bon) >>";
    source_ = dir_.file("source.pdf");
    write_file(source_, make_pdf(spec));
  }
  std::string qpdf(const std::string& options, const std::string& name) {
    std::string out = dir_.file(name);
    auto r = run("qpdf " + options + " '" + source_ + "' '" + out + "'");
    // qpdf exits with 3 when it had warnings but still wrote its output, so that counts as success
    // here.
    EXPECT_TRUE(r.status == 0 || r.status == 3) << r.output;
    return out;
  }
  TempDir dir_;
  std::string source_;
};

TEST_F(PdfFromQpdf, XrefStreamWithInfoInObjectStream) {
  auto path = qpdf("--object-streams=generate", "objstm.pdf");
  std::string bytes = read_file(path);
  auto facts = read_trailer_facts(bytes);
  ASSERT_TRUE(facts);
  // These facts are preconditions for the rest: if qpdf had written a classic table, the byte
  // layout checked below wouldn't apply.
  ASSERT_TRUE(facts->stream_section);
  ASSERT_TRUE(facts->info);
  auto update = build_pdf_update(bytes, "stroom");
  ASSERT_TRUE(update);
  // The old size is the first free object number and goes to the new cross-reference stream. That
  // makes the new size one higher, while Info keeps its number.
  std::string m = std::to_string(facts->size);
  std::string n = std::to_string(facts->info->number);
  EXPECT_NE(update->tail.find(m + " 0 obj\n<< /Type /XRef /Size " + std::to_string(facts->size + 1)),
            std::string::npos);
  // The widths 1, 4 and 2 make 7 bytes an entry. Two entries, one for Info and one for the stream
  // itself, give the length of 14.
  EXPECT_NE(update->tail.find("/W [1 4 2] /Index [" + n + " 1 " + m + " 1] /Length 14 >>\nstream\r\n"),
            std::string::npos);
  // The data starts after the 8 bytes of the keyword and its line end.
  auto data_at = update->tail.find("stream\r\n") + 8;
  std::string data = update->tail.substr(data_at, 14);
  auto be = [&](std::size_t p, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = v << 8 | static_cast<unsigned char>(data[p + i]);
    return v;
  };
  // Type 1 means an object stored plainly at a byte offset, with its generation last. The first
  // entry fills bytes 0 to 6 and leads to Info, now outside its object stream; the second fills 7
  // to 13 and leads to the cross-reference stream itself.
  EXPECT_EQ(be(0, 1), 1u);
  EXPECT_EQ(be(1, 4), update->off);
  EXPECT_EQ(be(5, 2), 0u);
  EXPECT_EQ(be(7, 1), 1u);
  EXPECT_EQ(be(8, 4), update->xoff);
  EXPECT_EQ(be(12, 2), 0u);
  EXPECT_NE(update->tail.find("/Producer (Ontwerp) /Title (Bon) /Orvalde (stroom)"), std::string::npos);

  FileStamp stamp{bytes.size(), test::mtime_of(path)};
  ASSERT_EQ(store_pdf_vat_check(path, bytes, stamp, "stroom").status, PlaceStatus::stored);
  expect_valid_pdf(path, "stroom");
  EXPECT_NE(run("pdfinfo '" + path + "'").output.find("Ontwerp"), std::string::npos);
}

TEST_F(PdfFromQpdf, LinearizedAndPlainRewrites) {
  // The three layouts differ in how they store the cross-reference data, and each must take an
  // update. The output name is the same every round, so bytes and stamp are read anew.
  for (const char* options :
       {"--linearize", "--object-streams=disable", "--linearize --object-streams=generate"}) {
    auto path = qpdf(options, "variant.pdf");
    std::string bytes = read_file(path);
    FileStamp stamp{bytes.size(), test::mtime_of(path)};
    ASSERT_EQ(store_pdf_vat_check(path, bytes, stamp, "v").status, PlaceStatus::stored) << options;
    expect_valid_pdf(path, "v");
    EXPECT_EQ(read_pdf_vat_check(read_file(path)), "v");
  }
}

TEST_F(PdfFromQpdf, EncryptedIsLeftUntouched) {
  // Strings in an encrypted PDF are themselves encrypted, so a plain one added to it would be read
  // back as garbage.
  auto path = qpdf("--encrypt user owner 256 --", "encrypted.pdf");
  std::string bytes = read_file(path);
  FileStamp stamp{bytes.size(), test::mtime_of(path)};
  EXPECT_EQ(store_pdf_vat_check(path, bytes, stamp, "t").status, PlaceStatus::cannot_place);
  EXPECT_EQ(read_file(path), bytes);
}

std::string deflate(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
           data.size());
  // compress replaces the upper bound in size with the real length; without the cut the stream
  // would end in zero padding.
  out.resize(size);
  return out;
}

// A hand-made object stream holding object 4, the Info dictionary.
std::string pdf_with_object_stream(const std::string& extra_keys) {
  // The header pairs object number 4 with offset 0, counted from /First. /First is the header's
  // own length, 4, so the dictionary starts right behind it.
  std::string header = "4 0 ";
  std::string data = header + "<< /Author (Boekhouder) >>";
  std::string packed = deflate(data);
  PdfSpec spec;
  spec.info = "4 0 R";
  // /Length has to be the packed size, since that is what lies between stream and endstream.
  spec.extra[5] = "<< /Type /ObjStm /N 1 /First " + std::to_string(header.size()) + " /Filter /FlateDecode" +
                  extra_keys + " /Length " + std::to_string(packed.size()) + " >>\nstream\n" + packed +
                  "\nendstream";
  return make_pdf(spec);
}

TEST(PdfVatCheck, InfoInAHandMadeObjectStream) {
  auto update = build_pdf_update(pdf_with_object_stream(""), "t");
  ASSERT_TRUE(update);
  // The dictionary was unpacked from the stream, and the update writes it out as a plain object 4
  // with the new entry last.
  EXPECT_NE(update->tail.find("4 0 obj\n<< /Author (Boekhouder) /Orvalde (t) >>"), std::string::npos);
  // Predictors are not supported: the check goes elsewhere.
  EXPECT_FALSE(build_pdf_update(pdf_with_object_stream(" /DecodeParms << /Predictor 12 >>"), "t"));
}

}  // namespace
}  // namespace od::vat
