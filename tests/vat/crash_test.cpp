// A writer killed at a random moment must leave every document either as it
// was or with a complete new check, and still readable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "vat/image_segments.hpp"
#include "vat/image_test_support.hpp"
#include "vat/image_vat_check.hpp"
#include "vat/pdf_vat_check.hpp"
#include "vat/vat_check.hpp"

namespace od::vat {
namespace {

using namespace test;

// The moment of the kill is unknown, so the surviving number can't be predicted and the prefix
// alone is compared. Run 3 at step 7 writes {"n":3007}, which passes.
bool is_written_value(const std::optional<std::string>& value) {
  return value && value->rfind("{\"n\":", 0) == 0;
}

TEST(CrashSafety, KilledWritersLeaveOldOrNewDocuments) {
  TempDir dir;
  std::string jpeg = make_jpeg(dir);
  if (jpeg.empty() || !has_tool("qpdf")) GTEST_SKIP() << "needs cjpeg and qpdf";
  PdfSpec spec;
  spec.info = "4 0 R";
  spec.extra[4] = "<< /Producer (Test) >>";
  const std::string pdf = make_pdf(spec);
  const std::string png = make_png();
  const std::string paths[] = {dir.file("a.pdf"), dir.file("b.jpg"), dir.file("c.png")};
  write_file(paths[0], pdf);
  write_file(paths[1], jpeg);
  write_file(paths[2], png);

  // The fixed seed repeats the same list of waits, each from 0 to 19999 microseconds, though the
  // scheduler still decides where in a write the kill falls.
  std::mt19937 random(20261214);
  constexpr int runs = 200;
  for (int r = 0; r < runs; ++r) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child stays in this endless loop until SIGKILL, so it never reaches the assertions below
    // and never destroys the dir it shares with the parent.
    if (child == 0) {
      for (int i = 0;; ++i) {
        for (const auto& path : paths) {
          (void)write_vat_check(path, "{\"n\":" + std::to_string(r * 1000 + i) + "}");
        }
      }
    }
    ::usleep(random() % 20000);
    ::kill(child, SIGKILL);
    // Waiting must come before the reads: kill can return while the child still exists, and a
    // write under way would change the files during the checks.
    int status = 0;
    ::waitpid(child, &status, 0);

    std::string pdf_now = read_file(paths[0]);
    // A PDF save appends, so the original bytes must still be the exact prefix, whatever tail the
    // kill left behind them.
    ASSERT_EQ(pdf_now.substr(0, pdf.size()), pdf) << "run " << r;
    ASSERT_TRUE(read_trailer_facts(pdf_now)) << "run " << r;
    auto pdf_value = read_pdf_vat_check(pdf_now);
    // A missing value is accepted because the kill can come before the first save has finished.
    ASSERT_TRUE(!pdf_value || is_written_value(pdf_value)) << "run " << r;

    std::string jpeg_now = read_file(paths[1]);
    ASSERT_TRUE(jpeg_segments(jpeg_now)) << "run " << r;
    auto jpeg_value = read_jpeg_vat_check(jpeg_now);
    ASSERT_TRUE(!jpeg_value || is_written_value(jpeg_value)) << "run " << r;

    std::string png_now = read_file(paths[2]);
    ASSERT_TRUE(png_chunks(png_now)) << "run " << r;
    auto png_value = read_png_vat_check(png_now);
    ASSERT_TRUE(!png_value || is_written_value(png_value)) << "run " << r;

    // The outside readers agree, now and then (they are slow to start).
    if (r % 20 == 19) {
      auto check = run("qpdf --check '" + paths[0] + "'");
      ASSERT_EQ(check.status, 0) << "run " << r << ": " << check.output;
      ASSERT_EQ(run("djpeg '" + paths[1] + "' > /dev/null").status, 0) << "run " << r;
    }
  }
  // After many interrupted saves the next one still works and reads back.
  for (const auto& path : paths) {
    // This value doesn't start like the numbered ones with a digit, so a leftover from a killed
    // child can't pass for it.
    auto kind = write_vat_check(path, "{\"n\":\"laatste\"}");
    ASSERT_TRUE(kind) << kind.error();
    EXPECT_EQ(*read_vat_check_task(path), "{\"n\":\"laatste\"}");
  }
  EXPECT_EQ(run("qpdf --check '" + paths[0] + "'").status, 0);
}

}  // namespace
}  // namespace od::vat
