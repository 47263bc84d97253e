#include "vat/pdf_xref.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "vat/pdf_vat_check.hpp"
#include "vat/vat_test_support.hpp"

namespace od::vat {
namespace {

using namespace test;

struct OpenFile {
    explicit OpenFile(const std::string& path) : fd(::open(path.c_str(), O_RDONLY)) {}
    ~OpenFile() { ::close(fd); }
    int fd;
};

IndexedUpdate indexed_update(const std::string& path, std::string_view text) {
    OpenFile f(path);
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
    const char* layouts[] = {"", "--object-streams=generate", "--linearize", "--linearize --object-streams=generate",
                             "--object-streams=disable --compress-streams=n"};
    for (const char* options : layouts) {
        std::string path = dir.file("layout.pdf");
        auto r = run(std::string("qpdf ") + options + " '" + source + "' '" + path + "'");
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
    EXPECT_EQ(again.update->tail, build_pdf_update(read_file(path), "twee")->tail);
}

TEST(PdfXref, RefusalsAndDoubts) {
    TempDir dir;
    PdfSpec certified;
    certified.extra[1] = "<< /Type /Catalog /Pages 2 0 R /Perms << /DocMDP 5 0 R >> >>";
    PdfSpec prefixed;
    prefixed.prefix = "x";
    std::string no_startxref = make_pdf({});
    no_startxref.replace(no_startxref.rfind("startxref"), 9, "startxreF");
    std::string broken_offset = make_pdf({});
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
