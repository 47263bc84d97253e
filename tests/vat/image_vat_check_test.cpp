/*
 * Checks that a value stored as XMP in a JPEG or PNG lands in the right place, reads back, and
 * leaves the picture and other metadata as they were. The tests build a file in memory, pass it to
 * the build function, and inspect the returned bytes with the segment or chunk walkers and the
 * readers. Outside programs act as a second opinion where they are installed. The last group works
 * on the XMP text alone: escaping, reading, merging into a packet that exists, and refusing one
 * that can't be merged.
 */
#include "vat/image_vat_check.hpp"

#include <gtest/gtest.h>

#include "vat/image_segments.hpp"
#include "vat/image_test_support.hpp"
#include "vat/xmp_packet.hpp"

namespace od::vat {
namespace {

using namespace test;

// Stands for metadata that belongs to someone else. The tests search for this exact text after a
// save, so a merge that reformats it fails as well as one that loses it.
const std::string kTitleDescription =
    "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title><rdf:Alt>"
    "<rdf:li xml:lang=\"x-default\">Bonnetje</rdf:li></rdf:Alt></dc:title></rdf:Description>";

std::string xmp_segment(const std::string& packet) {
  return jpeg_segment(0xE1, std::string(kXmpJpegSignature) + packet);
}

// Offset of the XMP segment in the new file, and its marker order.
std::size_t xmp_offset(const std::string& jpeg) {
  // The start is the offset of the segment's FF marker byte, not of the XMP text within it. A file
  // without XMP gives npos, which can't equal a real offset.
  auto xmp = read_jpeg_xmp(jpeg);
  return xmp ? xmp->start : std::string::npos;
}

// Supplies a fresh base JPEG and a temporary directory to each test. Skipping in SetUp also keeps
// the test body from running, so the bodies can rely on base_ being filled.
class JpegStore : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = make_jpeg(dir_);
    if (base_.empty()) GTEST_SKIP() << "cjpeg is not installed";
  }
  // Decoded pixels through libjpeg-turbo's djpeg.
  std::string pixels(const std::string& jpeg) {
    // The same two file names are used again on each call, so the result is read into memory
    // before a second picture is decoded for comparison.
    write_file(dir_.file("p.jpg"), jpeg);
    run("djpeg -pnm '" + dir_.file("p.jpg") + "' > '" + dir_.file("p.pnm") + "'");
    return read_file(dir_.file("p.pnm"));
  }
  TempDir dir_;
  std::string base_;
};

TEST_F(JpegStore, PlacesTheSegmentAfterTheLeadingApplicationSegments) {
  // The explicit length of 6 keeps both null bytes of the Exif signature, which a plain C string
  // would cut off.
  std::string exif = jpeg_segment(0xE1, std::string("Exif\0\0", 6) + "II*\0");
  std::string with_exif = with_segments(base_, exif);
  std::string dqt_first = without_app0(base_);
  struct Case {
    const char* name;
    std::string jpeg;
    std::size_t expected_offset;
  };
  // SOI takes 2 bytes and cjpeg's APP0 takes 18: two for the marker and 16 for the length field
  // and what it counts. The new segment thus belongs at 20 after APP0, later by the Exif size if
  // that follows, and at 2 when neither is there.
  const Case cases[] = {
      {"APP0 and Exif", with_exif, 2 + 18 + exif.size()},
      {"APP0 only", base_, 2 + 18},
      {"DQT first", dqt_first, 2},
  };
  for (const auto& c : cases) {
    auto out = build_jpeg_with_check(c.jpeg, "{\"a\":1}");
    ASSERT_TRUE(out) << c.name;
    EXPECT_EQ(xmp_offset(*out), c.expected_offset) << c.name;
    EXPECT_EQ(read_jpeg_vat_check(*out), "{\"a\":1}") << c.name;
    // Equal pixels show that the insertion didn't disturb the tables or the scan data behind it.
    EXPECT_EQ(pixels(*out), pixels(c.jpeg)) << c.name;
  }
}

TEST_F(JpegStore, ExivReadsTheProperty) {
  if (!has_tool("exiv2")) GTEST_SKIP() << "exiv2 is not installed";
  // The quotes and the ampersand have to be escaped inside the packet. Finding them in plain form
  // in the exiv2 output shows that another XMP parser undoes the escaping the same way.
  auto out = build_jpeg_with_check(base_, "{\"x\":\"a&b\"}");
  ASSERT_TRUE(out);
  write_file(dir_.file("e.jpg"), *out);
  auto r = run("exiv2 -px '" + dir_.file("e.jpg") + "'");
  EXPECT_NE(r.output.find("Xmp.od.btw"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("{\"x\":\"a&b\"}"), std::string::npos) << r.output;
}

TEST_F(JpegStore, ExistingPacketKeepsForeignPropertiesAndItsPlace) {
  std::string packet = xmp_packet_with_title(kTitleDescription);
  std::string exif = jpeg_segment(0xE1, std::string("Exif\0\0", 6) + "MM\0*");
  // XMP goes before Exif here, unlike the order a new segment would get. A save that removed the
  // old segment and placed a fresh one after Exif would therefore change the offset.
  std::string jpeg = with_segments(base_, xmp_segment(packet) + exif);
  std::size_t offset = xmp_offset(jpeg);
  auto once = build_jpeg_with_check(jpeg, "eerste");
  ASSERT_TRUE(once);
  // The first save has to add the property to the foreign packet, while the second finds one
  // already there and must replace it. The two saves cover both paths.
  auto twice = build_jpeg_with_check(*once, "tweede");
  ASSERT_TRUE(twice);
  EXPECT_EQ(xmp_offset(*twice), offset);
  auto xmp = read_jpeg_xmp(*twice);
  std::string text(xmp->text);
  EXPECT_NE(text.find(kTitleDescription), std::string::npos);
  // The first and last hits are at the same position, so the second save didn't add another
  // declaration.
  EXPECT_EQ(text.find("xmlns:od="), text.rfind("xmlns:od="));
  // The 100 spaces of padding and the closing instruction must survive together, still in that
  // order at the end of the packet.
  EXPECT_NE(text.find(std::string(100, ' ') + "\n<?xpacket end=\"w\"?>"), std::string::npos);
  EXPECT_EQ(read_jpeg_vat_check(*twice), "tweede");
  EXPECT_EQ(pixels(*twice), pixels(jpeg));
}

TEST_F(JpegStore, PacketSizeLimit) {
  // The size of a packet with an empty value is the fixed cost. The letter a needs no escaping, so
  // each one adds exactly one byte and any total size can be hit.
  std::size_t overhead = build_xmp_packet(std::nullopt, "")->size();
  auto with_text_of = [&](std::size_t packet_size) {
    return build_jpeg_with_check(base_, std::string(packet_size - overhead, 'a'));
  };
  auto largest = with_text_of(65504);
  ASSERT_TRUE(largest);
  auto xmp_start = xmp_offset(*largest);
  // A JPEG segment length has 16 bits and counts itself: 2 + 29 bytes of signature + 65504 of
  // packet = 65535, or FF FF. One more byte of packet can't be expressed, so the next call must
  // fail.
  EXPECT_EQ(largest->substr(xmp_start, 4), "\xFF\xE1\xFF\xFF");
  EXPECT_FALSE(with_text_of(65505));
}

TEST_F(JpegStore, ResizeAfterAMultiPictureSegmentIsRefused) {
  std::string mpf = jpeg_segment(0xE2, std::string("MPF\0", 4) + "II*\0");
  // Offsets in a multi-picture index count from within the MPF segment itself. Resizing XMP behind
  // it would shift the later pictures but not the index, so the stored offsets would go wrong.
  std::string jpeg = with_segments(base_, mpf + xmp_segment(xmp_packet_with_title(kTitleDescription)));
  EXPECT_FALSE(build_jpeg_with_check(jpeg, "t"));
  // Without an XMP segment the new one lands before the MPF segment, which is safe.
  auto out = build_jpeg_with_check(with_segments(base_, mpf), "t");
  ASSERT_TRUE(out);
  EXPECT_LT(xmp_offset(*out), out->find("MPF"));
}

TEST(JpegSegments, WalkFailures) {
  std::string sos = "\xFF\xDA";
  // Each input breaks the walk at another point. In the second the length 0x40 claims 64 bytes in
  // a file of 6; in the third a length of 2 is valid but leaves nothing to follow; in the last the
  // next byte is not FF.
  const std::pair<const char*, std::string> cases[] = {
      {"no marker after SOI", std::string("\xFF\xD8\x00\x00", 4)},
      {"length past the end", std::string("\xFF\xD8\xFF\xE0\x00\x40", 6)},
      {"segment ends at the end of the file", std::string("\xFF\xD8\xFF\xE0\x00\x02", 6)},
      {"no SOS or EOI", std::string("\xFF\xD8\xFF\xE0\x00\x02\x00", 7)},
  };
  for (const auto& [name, bytes] : cases) EXPECT_FALSE(jpeg_segments(bytes)) << name;
  // Extra FF bytes may fill the space before a marker. Here 2 and 3 are fill, and the marker is
  // the pair at 4 and 5, so its start is 4 rather than 2.
  auto fill = jpeg_segments(std::string("\xFF\xD8\xFF\xFF\xFF\xD9", 6));
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->back().marker, 0xD9);
  EXPECT_EQ(fill->back().start, 4u);
}

class PngStore : public ::testing::Test {
 protected:
  bool valid(const std::string& png) {
    // A missing pngcheck counts as valid, so the tests still run on the strength of their own
    // checks.
    if (!has_tool("pngcheck")) return true;
    write_file(dir_.file("c.png"), png);
    auto r = run("pngcheck '" + dir_.file("c.png") + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    return r.status == 0;
  }
  TempDir dir_;
};

TEST_F(PngStore, NewChunkGoesBeforeTheFirstIdat) {
  std::string png = make_png();
  auto out = build_png_with_check(png, "{\"a\":1}");
  ASSERT_TRUE(out);
  auto chunks = png_chunks(*out);
  ASSERT_TRUE(chunks);
  // The four are IHDR, the new iTXt, IDAT and IEND.
  ASSERT_EQ(chunks->size(), 4u);
  EXPECT_EQ((*chunks)[1].type, "iTXt");
  EXPECT_EQ((*chunks)[2].type, "IDAT");
  EXPECT_EQ(read_png_vat_check(*out), "{\"a\":1}");
  EXPECT_TRUE(valid(*out));
}

TEST_F(PngStore, ExistingUncompressedPacketIsReplacedInPlace) {
  std::string png = make_png(png_xmp_chunk(xmp_packet_with_title(kTitleDescription)));
  auto out = build_png_with_check(png, "eerste");
  ASSERT_TRUE(out);
  out = build_png_with_check(*out, "tweede");
  ASSERT_TRUE(out);
  auto chunks = png_chunks(*out);
  // Still four chunks after two saves: the packet was replaced both times and no second iTXt was
  // added.
  EXPECT_EQ(chunks->size(), 4u);
  EXPECT_EQ((*chunks)[1].type, "iTXt");
  std::string text(read_png_xmp(*out)->text);
  EXPECT_NE(text.find(kTitleDescription), std::string::npos);
  EXPECT_EQ(read_png_vat_check(*out), "tweede");
  EXPECT_TRUE(valid(*out));
}

TEST_F(PngStore, CannotPlace) {
  // The first case is refused on its flag, as its data isn't really deflated. Cutting at 40 ends
  // inside the IDAT header, since the signature and IHDR fill 8 + 25 = 33 bytes. An empty IEND is
  // 12 bytes, so the last cut removes exactly that chunk.
  const std::pair<const char*, std::string> cases[] = {
      {"compressed XMP", make_png(png_xmp_chunk("x", true))},
      {"no IDAT", make_png({}, false)},
      {"truncated", make_png().substr(0, 40)},
      {"no IEND", make_png().substr(0, make_png().size() - 12)},
  };
  for (const auto& [name, png] : cases) EXPECT_FALSE(build_png_with_check(png, "t")) << name;
}

TEST(XmpPacket, EscapingAndReading) {
  std::string text = "a & < > \" ' b";
  auto packet = build_xmp_packet(std::nullopt, text);
  ASSERT_TRUE(packet);
  // All five special characters are escaped, both kinds of quote included, since the value sits in
  // an attribute.
  EXPECT_NE(packet->find("od:btw=\"a &amp; &lt; &gt; &quot; &apos; b\"/>"), std::string::npos);
  EXPECT_EQ(extract_btw_value(*packet), text);
  EXPECT_EQ(packet->substr(packet->size() - 19), "<?xpacket end=\"w\"?>");
}

TEST(XmpPacket, ExtractAndUnescape) {
  // The value may be an element or an attribute, and an attribute that is never closed doesn't
  // fall back to an element after it. Both 0x41 and 65 give A. References that are unknown, lack a
  // semicolon, or name a surrogate or a number above 10FFFF stay as literal text.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"<od:btw>a&amp;b</od:btw>", "a&b"},
      {"od:btw=\"x <od:btw>y</od:btw>", std::nullopt},
      {"<od:btw>open", std::nullopt},
      {"nothing here", std::nullopt},
      {"od:btw=\"&#x41;&#65;&nbsp;&#xD800;&#x110000;&amp\"", "AA&nbsp;&#xD800;&#x110000;&amp"},
      {"od:btw=\"&lt;&gt;&quot;&apos;&#xe9;\"", "<>\"'\xC3\xA9"},
  };
  for (const auto& [xmp, value] : cases) EXPECT_EQ(extract_btw_value(xmp), value) << xmp;
}

TEST(XmpPacket, SharedDescriptionKeepsEverythingButOurProperty) {
  // Tools built on the common XMP toolkit put all properties into one Description.
  std::string shared =
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:od=\"" +
      std::string(kOdNamespace) +
      "\" od:btw=\"oud\" dc:format=\"image/jpeg\"><dc:rights>R</dc:rights>"
      "</rdf:Description>";
  // The old value sits between the namespace declaration and dc:format in one tag, so it must be
  // cut out without taking its neighbours or the child element along.
  auto packet = build_xmp_packet(xmp_packet_with_title(shared), "nieuw");
  ASSERT_TRUE(packet);
  EXPECT_NE(packet->find("dc:format=\"image/jpeg\"><dc:rights>R</dc:rights></rdf:Description>"),
            std::string::npos);
  EXPECT_EQ(packet->find("oud"), std::string::npos);
  EXPECT_EQ(extract_btw_value(*packet), "nieuw");
  // The next save leaves the shared element alone and replaces only ours.
  auto again = build_xmp_packet(*packet, "derde");
  ASSERT_TRUE(again);
  EXPECT_NE(again->find("<dc:rights>R</dc:rights>"), std::string::npos);
  EXPECT_EQ(again->find("nieuw"), std::string::npos);
  EXPECT_EQ(extract_btw_value(*again), "derde");
}

TEST(XmpPacket, CannotMerge) {
  std::string decl = "xmlns:od=\"" + std::string(kOdNamespace) + "\"";
  // Each packet lacks something the merge depends on: a closing rdf:RDF to insert before, a
  // declaration on a Description rather than on a parent, or the end of the Description that has
  // to be edited.
  const std::pair<const char*, std::string> cases[] = {
      {"no rdf:RDF end", "<x:xmpmeta><rdf:RDF></x:xmpmeta>"},
      {"declared outside a Description", "<rdf:RDF " + decl + "><rdf:Description/></rdf:RDF>"},
      {"unclosed Description", "<rdf:RDF><rdf:Description " + decl + " a=\"1\"><x/></rdf:RDF>"},
  };
  for (const auto& [name, packet] : cases) EXPECT_FALSE(build_xmp_packet(packet, "t")) << name;
}

}  // namespace
}  // namespace od::vat
