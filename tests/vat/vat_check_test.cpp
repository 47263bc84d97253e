/*
 * Tests saving a VAT check with a file and reading it back. The JSON is first brought into a
 * stored form, then the file's content picks the place: inside a PDF, in the XMP of an image, or
 * in an extended attribute, here called the stream. write_vat_check answers with the kind of place
 * it used ("pdf", "xmp" or "ntfs" for the stream) or with an error text, and the stream also takes
 * over when the file itself cannot hold the check. Tests on real files share a fixture with a
 * fresh folder and skip what the machine does not support.
 */
#include "vat/vat_check.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <thread>

#include "vat/image_segments.hpp"
#include "vat/image_test_support.hpp"
#include "vat/image_vat_check.hpp"
#include "vat/vat_stream.hpp"
#include "vat/xmp_packet.hpp"

namespace od::vat {
namespace {

using namespace test;

// Kept as a std::string because the xattr calls take a NUL-terminated name.
const std::string kStreamName(kVatStreamAttribute);

// Gives nullopt when getxattr fails for whatever reason, a missing attribute as well as a value
// over 20000 bytes. The largest check accepted in these tests, 16384 bytes, fits.
std::optional<std::string> stream_of(const std::string& path) {
  char buffer[20000];
  ssize_t n = ::getxattr(path.c_str(), kStreamName.c_str(), buffer, sizeof buffer);
  if (n < 0) return std::nullopt;
  return std::string(buffer, static_cast<std::size_t>(n));
}

void set_stream(const std::string& path, const std::string& text) {
  // Flags 0 creates the attribute or replaces it. A failed ASSERT leaves only this helper; the
  // calling test runs on.
  ASSERT_EQ(::setxattr(path.c_str(), kStreamName.c_str(), text.data(), text.size(), 0), 0);
}

// A modification time with nanoseconds, to see that it survives exactly.
void set_old_mtime(const std::string& path) {
  // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
  // modification time.
  timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 123456789}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// Makes a file or folder immutable: root ignores permissions but not this flag.
class Immutable {
 public:
  // chattr can fail, for instance without the needed rights or on a file system without the flag.
  // Callers must therefore look at ok() before relying on the lock.
  explicit Immutable(std::string path) : path_(std::move(path)) {
    ok_ = run("chattr +i '" + path_ + "'").status == 0;
  }
  ~Immutable() {
    // The flag must be off before the temporary folder is removed, or the removal fails. A local
    // Immutable in a fixture test is destroyed before the fixture's dir_, which gives that order.
    if (ok_) run("chattr -i '" + path_ + "'");
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_;
};

TEST(StoredForm, Reserialisation) {
  const std::pair<std::string, std::string> cases[] = {
      {"{\"versie\":1,\"app\":\"Orvalde\",\"relatie\":\"Caf\xC3\xA9 \xF0\x9F\x98\x80\"}",
       "{\"app\":\"Orvalde\",\"relatie\":\"Caf\\u00e9 \\ud83d\\ude00\",\"versie\":1}"},
      {"{\"a\":1,\"a\":2}", "{\"a\":2}"},
      {"{ \"b\" : [ {\"z\":1, \"a\":2.5} ], \"a\" : null }", "{\"a\":null,\"b\":[{\"a\":2.5,\"z\":1}]}"},
      {"{\"t\":\"\\\"\\n\"}", "{\"t\":\"\\\"\\n\"}"},
  };
  for (const auto& [input, stored] : cases) {
    auto result = stored_vat_check_form(input);
    ASSERT_TRUE(result) << input << ": " << result.error();
    EXPECT_EQ(*result, stored);
  }
}

TEST(StoredForm, Errors) {
  EXPECT_EQ(stored_vat_check_form("[1]").error(), "Ongeldige controle: geen object");
  EXPECT_EQ(stored_vat_check_form("\"x\"").error(), "Ongeldige controle: geen object");
  // An unclosed object, empty input, text after the object and a byte that is not UTF-8. Only the
  // start of the message is compared, so the detail behind it is free to differ.
  for (const char* bad : {"{", "", "{} x", "{\"a\":\"\xFF\"}"}) {
    auto result = stored_vat_check_form(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error().rfind("Ongeldige controle: ", 0), 0u) << result.error();
  }
}

TEST(StoredForm, DeepJsonIsRefusedBeforeItIsSerialised) {
  const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_EQ(stored_vat_check_form(deep).error(), "Ongeldige controle: te diep genest");
  // 63 arrays inside the object make 64 levels, which must still be accepted.
  const std::string edge = "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}";
  EXPECT_TRUE(stored_vat_check_form(edge));
}

TEST(StoredForm, EscapeNonAscii) {
  EXPECT_EQ(escape_non_ascii("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), "a\\u00e9\\u20ac\\ud83d\\ude00");
  EXPECT_EQ(escape_non_ascii("plain"), "plain");
}

TEST(ChooseStore, ByContent) {
  // The marker takes five bytes. At 1019 it ends with byte 1023 and lies whole within the first
  // 1024 bytes; at 1020 its last byte falls outside, and the file counts as plain.
  auto pdf_at = [](std::size_t offset) {
    std::string bytes(1100, 'x');
    bytes.replace(offset, 5, "%PDF-");
    return bytes;
  };
  const std::pair<std::string, StoreFormat> cases[] = {
      {std::string("\xFF\xD8\xFF", 3), StoreFormat::jpeg},
      {std::string("\xFF\xD8", 2), StoreFormat::stream},
      {"ABCD", StoreFormat::stream},
      {std::string("\x89PNG\r\n\x1A\n", 8), StoreFormat::png},
      {std::string("\x89PNG\r\n\x1A", 7), StoreFormat::stream},
      {"%PDF-", StoreFormat::pdf},
      {"%PDF", StoreFormat::stream},
      {pdf_at(1019), StoreFormat::pdf},
      {pdf_at(1020), StoreFormat::stream},
      {std::string(10, 'x') + "%PDF-", StoreFormat::pdf},
  };
  for (const auto& [bytes, format] : cases) EXPECT_EQ(choose_store(bytes), format) << bytes.substr(0, 12);
}

class VatCheckFiles : public ::testing::Test {
 protected:
  // Asked once per test in the folder that is really used, since support depends on its file
  // system.
  void SetUp() override { xattrs_ = supports_user_xattrs(dir_.path()); }
  std::string file(const std::string& name, const std::string& bytes) {
    std::string path = dir_.file(name);
    write_file(path, bytes);
    // A fixed time in the past makes a save that touches the modification time visible.
    set_old_mtime(path);
    return path;
  }
  TempDir dir_;
  bool xattrs_ = false;
};

TEST_F(VatCheckFiles, RoundTripPerKind) {
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  std::string jpeg = make_jpeg(dir_);
  struct Case {
    const char* name;
    std::string bytes;
    const char* kind;
  };
  std::vector<Case> cases = {
      {"doc.pdf", make_pdf({}), "pdf"},
      {"bon.png", make_png(), "xmp"},
      {"notitie.txt", "gewoon tekst", "ntfs"},
  };
  // make_jpeg gives an empty string when it could not make an image; the other kinds are then
  // still tested.
  if (!jpeg.empty()) cases.push_back({"bon.jpg", jpeg, "xmp"});
  const std::string json = "{\"versie\":1,\"relatie\":\"Caf\xC3\xA9\"}";
  const std::string stored = "{\"relatie\":\"Caf\\u00e9\",\"versie\":1}";
  for (const auto& c : cases) {
    std::string path = file(c.name, c.bytes);
    // An older check in the stream. A save inside the file must remove it, which is tested below,
    // while a save to the stream must replace it.
    set_stream(path, "oud");
    ::chmod(path.c_str(), 0640);
    // Taken after the attribute and the mode were set, just before the save that must preserve it.
    timespec before = mtime_of(path);
    auto kind = write_vat_check(path, json);
    ASSERT_TRUE(kind) << c.name << ": " << kind.error();
    EXPECT_EQ(*kind, c.kind) << c.name;
    auto read = read_vat_check_task(path);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, stored) << c.name;
    timespec after = mtime_of(path);
    EXPECT_EQ(after.tv_sec, before.tv_sec) << c.name;
    EXPECT_EQ(after.tv_nsec, before.tv_nsec) << c.name;
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << c.name;
    if (std::string(c.kind) == "ntfs") {
      EXPECT_EQ(stream_of(path), stored);
    } else {
      EXPECT_FALSE(stream_of(path)) << c.name;
    }
    // No temporary file may stay behind next to the saved one.
    EXPECT_FALSE(std::filesystem::exists(path + ".od-tijdelijk")) << c.name;
  }
}

TEST_F(VatCheckFiles, ReadingWithoutACheck) {
  std::string path = file("leeg.pdf", make_pdf({}));
  auto read = read_vat_check_task(path);
  ASSERT_TRUE(read);
  // Two layers: the call succeeded, but there is no check. A missing file, below, gives an error
  // instead.
  EXPECT_FALSE(*read);
  if (xattrs_) {
    set_stream(path, "hallo");
    // The stream's text comes back as it stands, even though "hallo" is not JSON.
    EXPECT_EQ(*read_vat_check_task(path), "hallo");
  }
  EXPECT_EQ(read_vat_check_task(dir_.file("weg.pdf")).error(), "Map niet gevonden: " + dir_.file("weg.pdf"));
  EXPECT_EQ(write_vat_check(dir_.file("weg.pdf"), "{}").error(),
            "Map niet gevonden: " + dir_.file("weg.pdf"));
}

TEST_F(VatCheckFiles, SizeLimitAppliesToTheStoredForm) {
  std::string path = file("groot.pdf", make_pdf({}));
  std::string bytes = read_file(path);
  // {"a":"..."} is 8 bytes around the text; é grows to six bytes when escaped.
  auto kind = write_vat_check(path, "{\"a\":\"" + std::string(16376, 'x') + "\"}");
  ASSERT_TRUE(kind) << kind.error();
  EXPECT_EQ(*kind, "pdf");
  std::string after_first = read_file(path);
  // As given this is 16371 + 2 + 8 = 16381 bytes, below the size accepted above. Escaped it is
  // 16371 + 6 + 8 = 16385, so the refusal shows that the stored form is what counts.
  auto refused = write_vat_check(path, "{\"a\":\"" + std::string(16371, 'x') + "\xC3\xA9" + "\"}");
  EXPECT_EQ(refused.error(), "De controle is te groot om op te slaan");
  EXPECT_EQ(read_file(path), after_first);
  // The PDF is changed by appending only: its original bytes are still the start of the file.
  EXPECT_EQ(read_file(path).substr(0, bytes.size()), bytes);
}

TEST_F(VatCheckFiles, CannotPlaceFallsBackToTheStream) {
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  std::string encrypted = dir_.file("source.pdf");
  write_file(encrypted, make_pdf({}));
  if (run("qpdf --encrypt u o 256 -- '" + encrypted + "' '" + dir_.file("enc.pdf") + "'").status != 0) {
    GTEST_SKIP() << "qpdf is not installed";
  }
  // By their first bytes these are a PDF, a PNG and a JPEG, but one is encrypted and the others
  // are cut short. Each save must go to the stream and leave the file's bytes alone.
  std::string cases[] = {dir_.file("enc.pdf"), file("kapot.png", make_png().substr(0, 60)),
                         file("kort.jpg", std::string("\xFF\xD8\xFF", 3))};
  for (const auto& path : cases) {
    std::string bytes = read_file(path);
    auto kind = write_vat_check(path, "{\"a\":1}");
    ASSERT_TRUE(kind) << path << ": " << kind.error();
    EXPECT_EQ(*kind, "ntfs") << path;
    EXPECT_EQ(read_file(path), bytes) << path;
    EXPECT_EQ(*read_vat_check_task(path), "{\"a\":1}");
  }
}

// Files made to overflow a recursive reader: each gets an answer, and a PDF is changed only by an update
// that reads back.
TEST_F(VatCheckFiles, DeeplyNestedPdfsAreAnswered) {
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  constexpr std::size_t n = 100000;
  auto repeat = [](std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
  };
  auto in_trailer = [](const std::string& extra) {
    std::string pdf = make_pdf({});
    // Puts /X just before the end of the trailer dictionary. That is behind the cross-reference
    // table, so the offsets and the startxref value stay right.
    pdf.insert(pdf.rfind(" >>\nstartxref"), " /X " + extra);
    return pdf;
  };
  PdfSpec deep_info;
  deep_info.extra[4] = "<< /Producer (x) /Deep " + repeat("[", n) + repeat("]", n) + " >>";
  deep_info.info = "4 0 R";
  // `info` stays empty here, so the trailer does not name object 4 although it contains the key.
  PdfSpec after_key;
  after_key.extra[4] = "<< /Orvalde " + repeat("[", n) + " >>";
  struct Case {
    const char* name;
    std::string pdf;
    const char* kind;
  } cases[] = {
      {"trailer with open arrays", in_trailer(repeat("[", n)), "ntfs"},
      {"trailer with open dictionaries", in_trailer(repeat("<< /A ", n)), "ntfs"},
      {"trailer with closed arrays", in_trailer(repeat("[", n) + repeat("]", n)), "pdf"},
      {"deep Info object", make_pdf(deep_info), "pdf"},
      {"open arrays after the key", make_pdf(after_key), "pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = file("diep.pdf", c.pdf);
    // No case holds a check yet, also not the one that has the bare key /Orvalde in an object.
    EXPECT_FALSE(read_vat_check_task(path)->has_value());
    auto kind = write_vat_check(path, "{\"a\":1}");
    ASSERT_TRUE(kind) << kind.error();
    EXPECT_EQ(*kind, c.kind);
    if (std::string(c.kind) == "ntfs") EXPECT_EQ(read_file(path), c.pdf);
    // The attribute is removed after this read because the next case rewrites the same path, and
    // truncating a file does not clear its attributes.
    EXPECT_EQ(*read_vat_check_task(path), "{\"a\":1}");
    ::removexattr(path.c_str(), kStreamName.c_str());
  }
}

// A check that cannot be placed in the image any more goes to the stream;
// reading must then give that newer check, not the older one in the image.
TEST_F(VatCheckFiles, StreamWrittenAfterAFallbackIsReadFirst) {
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  std::string jpeg = make_jpeg(dir_);
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg is not installed";
  // The explicit length 4 keeps the NUL that belongs to the "MPF" signature; a plain C string
  // would end before it.
  std::string mpf = jpeg_segment(0xE2, std::string("MPF\0", 4) + "II*\0");
  std::string packet = *build_xmp_packet(std::nullopt, "{\"oud\":1}");
  std::string path =
      file("mpf.jpg", with_segments(jpeg, mpf + jpeg_segment(0xE1, std::string(kXmpJpegSignature) + packet)));
  EXPECT_EQ(*write_vat_check(path, "{\"nieuw\":22}"), "ntfs");
  EXPECT_EQ(*read_vat_check_task(path), "{\"nieuw\":22}");
}

TEST_F(VatCheckFiles, WriteErrorIsAnsweredAndNoStreamWritten) {
  std::string jpeg = make_jpeg(dir_);
  if (jpeg.empty() || !xattrs_) GTEST_SKIP() << "needs cjpeg and extended attributes";
  std::string sub = dir_.file("vast");
  std::filesystem::create_directory(sub);
  std::string path = sub + "/bon.jpg";
  write_file(path, jpeg);
  // The folder is locked, not the file: no entry can be made or renamed in it, while the image
  // itself could still get an attribute. So the missing stream at the end shows that a write error
  // does not lead to the fallback.
  Immutable locked(sub);
  if (!locked.ok()) GTEST_SKIP() << "chattr is not available here";
  auto kind = write_vat_check(path, "{\"a\":1}");
  ASSERT_FALSE(kind);
  EXPECT_EQ(kind.error(), "Geen toegang tot " + path);
  EXPECT_EQ(read_file(path), jpeg);
  EXPECT_FALSE(stream_of(path));
}

TEST_F(VatCheckFiles, StreamErrorsHaveClearTexts) {
  if (!xattrs_) GTEST_SKIP() << "no user extended attributes here";
  std::string path = file("lang.txt", "x");
  // ext4 keeps all attributes of a file in one block of 4 KiB.
  auto kind = write_vat_check(path, "{\"a\":\"" + std::string(16000, 'x') + "\"}");
  if (kind) GTEST_SKIP() << "this file system stores large attributes";
  EXPECT_EQ(kind.error(), "Het bestandssysteem heeft geen ruimte om de controle bij " + path + " te bewaren");
}

TEST_F(VatCheckFiles, TwoThreadsSavingOneImage) {
  std::string jpeg = make_jpeg(dir_);
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg is not installed";
  std::string path = file("samen.jpg", jpeg);
  // Sized before the threads start, so each thread writes its own element and the vector never
  // moves.
  std::vector<std::string> answers(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&, t] {
      auto kind = write_vat_check(path, "{\"t\":" + std::to_string(t) + "}");
      answers[t] = kind ? *kind : kind.error();
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, "xmp");
  std::string bytes = read_file(path);
  auto value = read_jpeg_vat_check(bytes);
  ASSERT_TRUE(value);
  // Which thread saved last is not fixed, so only the start is compared; djpeg then shows that the
  // image still decodes.
  EXPECT_EQ(value->rfind("{\"t\":", 0), 0u);
  EXPECT_EQ(run("djpeg '" + path + "' > /dev/null").status, 0);
}

}  // namespace
}  // namespace od::vat
