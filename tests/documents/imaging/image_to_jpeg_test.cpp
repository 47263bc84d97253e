/*
 * Checks the conversion of images to JPEG by building inputs in memory, converting them and
 * decoding the result again to look at pixels. The encode helpers make inputs in several formats
 * with a chosen density and orientation, and the decode helper also proves that the output is a
 * JPEG. Pixel checks allow a margin because JPEG is lossy. Other tests cover the flattening
 * arithmetic, the density header, the error texts and reading from a path.
 */
#include "documents/imaging/image_to_jpeg.hpp"

#include <gtest/gtest.h>
#include <vips/vips.h>

#include <filesystem>

#include "documents/office/child_process.hpp"
#include "documents/temp_folder.hpp"

namespace od::documents {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TempFolder;

struct Decoded {
  int width = 0, height = 0, bands = 0;
  std::vector<std::uint8_t> pixels;
  // Pixels lie row by row with the bands interleaved. At width 20 with 3 bands, at(16, 3, 1) reads
  // index (3 * 20 + 16) * 3 + 1 = 229. The coordinates must lie inside the picture.
  int at(int x, int y, int band) const { return pixels[(std::size_t(y) * width + x) * bands + band]; }
};

void start_vips() {
  // The static makes vips start once, however many helpers call this.
  static bool started = vips_init("documents_tests") == 0;
  ASSERT_TRUE(started);
}

// Encodes raw pixels with vips: `suffix` picks the saver (".png", ".jpg[Q=95]", ".tif", ...).
Bytes encode(const void* data, std::size_t size, int w, int h, int bands, VipsBandFormat format,
             const std::string& suffix, double dpi = 0, int orientation = 0,
             VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB) {
  start_vips();
  VipsImage* raw = vips_image_new_from_memory_copy(data, size, w, h, bands, format);
  VipsImage* image = nullptr;
  // Vips counts in pixels per millimetre, so 300 dpi becomes about 11.8. Without a dpi it gets
  // 1.0, the vips default.
  double res = dpi > 0 ? dpi / 25.4 : 1.0;
  // The copy gives a header of its own for the colour interpretation and resolution, and it keeps
  // a reference to the source, so raw can be released right after. The 16-bit callers pass RGB16
  // so that their values are read on the 0 to 65535 scale.
  EXPECT_EQ(vips_copy(raw, &image, "interpretation", interpretation, "xres", res, "yres", res, nullptr), 0);
  g_object_unref(raw);
  // Orientation 0 means that no tag is written at all.
  if (orientation) vips_image_set_int(image, VIPS_META_ORIENTATION, orientation);
  void* buffer = nullptr;
  size_t length = 0;
  EXPECT_EQ(vips_image_write_to_buffer(image, suffix.c_str(), &buffer, &length, nullptr), 0)
      << vips_error_buffer();
  g_object_unref(image);
  Bytes out(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  return out;
}

Bytes encode(const Bytes& pixels, int w, int h, int bands, const std::string& suffix, double dpi = 0,
             int orientation = 0) {
  return encode(pixels.data(), pixels.size(), w, h, bands, VIPS_FORMAT_UCHAR, suffix, dpi, orientation);
}

Decoded decode_jpeg(const Bytes& jpeg) {
  start_vips();
  Decoded out;
  EXPECT_GE(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  // Vips reads from the caller's bytes without copying them, so the JPEG must stay alive until the
  // pixels are written to memory below.
  VipsImage* image = vips_image_new_from_buffer(jpeg.data(), jpeg.size(), "", nullptr);
  if (!image) {
    ADD_FAILURE() << "not decodable: " << vips_error_buffer();
    return out;
  }
  const char* loader = nullptr;
  vips_image_get_string(image, "vips-loader", &loader);
  // The loader vips chose from the content is the proof of the format. The string belongs to the
  // image and must be used before the image is released.
  EXPECT_STREQ(loader, "jpegload_buffer");
  out.width = image->Xsize;
  out.height = image->Ysize;
  out.bands = image->Bands;
  size_t size = 0;
  void* memory = vips_image_write_to_memory(image, &size);
  out.pixels.assign(static_cast<std::uint8_t*>(memory), static_cast<std::uint8_t*>(memory) + size);
  g_free(memory);
  g_object_unref(image);
  return out;
}

// A failure is recorded with its text, and the caller then gets empty bytes.
Bytes convert(const Bytes& input, const ImageLimits& limits = {}) {
  auto result = image_to_jpeg(input, limits);
  EXPECT_TRUE(result.ok()) << (result ? "" : result.error());
  return result ? result.value() : Bytes{};
}

// Success gives a fixed text, so a case that unexpectedly converts shows up as a readable
// mismatch.
std::string error_of(const Bytes& input, const ImageLimits& limits = {}) {
  auto result = image_to_jpeg(input, limits);
  return result ? std::string("(no error)") : result.error();
}

// 40 x 20 black with a white 8 x 8 block in the stored top-left corner.
Bytes marked_pixels() {
  // The 8 x 8 block lines up with JPEG's own 8 x 8 blocks, which keeps its edges sharp after
  // compression.
  Bytes px(40 * 20 * 3, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      for (int c = 0; c < 3; ++c) px[(y * 40 + x) * 3 + c] = 255;
  return px;
}

// The limits of 200 here and 60 below leave room for compression loss, and a value between them
// counts as neither bright nor dark.
bool bright(const Decoded& d, int x, int y) {
  return d.at(x, y, 0) > 200 && d.at(x, y, 1) > 200 && d.at(x, y, 2) > 200;
}
bool dark(const Decoded& d, int x, int y) {
  return d.at(x, y, 0) < 60 && d.at(x, y, 1) < 60 && d.at(x, y, 2) < 60;
}

TEST(Flatten, IntegerFormulaOverWhite) {
  // (B, G, R, A) -> (B, G, R)
  struct Case {
    std::uint8_t in[4];
    std::uint8_t out[3];
  } cases[] = {
      {{0, 0, 255, 128}, {127, 127, 255}},
      {{1, 1, 1, 128}, {127, 127, 127}},  // rounding would give 128
      {{9, 9, 9, 0}, {255, 255, 255}},
      {{10, 20, 30, 255}, {10, 20, 30}},
  };
  // The expected values fit (c * a + 255 * (255 - a)) / 255 rounded down. For c = 1 and a = 128
  // that is 32513 / 255 = 127.5, so 127. The channel function and the whole-pixel function must
  // agree.
  for (const auto& c : cases) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(flatten_channel(c.in[k], c.in[3]), c.out[k]);
    auto flat = flatten_rgba_onto_white(c.in);
    EXPECT_EQ(flat, (std::vector<std::uint8_t>{c.out[0], c.out[1], c.out[2]}));
  }
}

TEST(ImageToJpeg, AlphaIsFlattenedOntoWhite) {
  // Fully transparent black must come out white, which shows that the alpha is applied and not
  // just dropped.
  Bytes transparent(8 * 8 * 4, 0);
  Decoded white = decode_jpeg(convert(encode(transparent, 8, 8, 4, ".png")));
  ASSERT_EQ(white.bands, 3);
  for (auto v : white.pixels) ASSERT_GE(v, 250);

  Bytes half_red;
  for (int i = 0; i < 64; ++i) half_red.insert(half_red.end(), {255, 0, 0, 128});
  std::vector<std::uint16_t> half_red16;
  // These are the 8-bit values times 257: 255 becomes 65535 and 128 becomes 32896. Both depths
  // must therefore give the same colour.
  for (int i = 0; i < 64; ++i) half_red16.insert(half_red16.end(), {65535, 0, 0, 32896});
  // The size is in bytes, hence the factor 2 for 16-bit samples.
  Bytes png16 = encode(half_red16.data(), half_red16.size() * 2, 8, 8, 4, VIPS_FORMAT_USHORT, ".png", 0, 0,
                       VIPS_INTERPRETATION_RGB16);
  for (const Bytes& input : {encode(half_red, 8, 8, 4, ".png"), png16}) {
    Decoded d = decode_jpeg(convert(input));
    ASSERT_EQ(d.width, 8);
    EXPECT_NEAR(d.at(4, 4, 0), 255, 4);  // R
    EXPECT_NEAR(d.at(4, 4, 1), 127, 4);  // G
    EXPECT_NEAR(d.at(4, 4, 2), 127, 4);  // B
  }
}

TEST(ImageToJpeg, ExifOrientationTurnsThePictureUpright) {
  Bytes jpeg = encode(marked_pixels(), 40, 20, 3, ".jpg[Q=95]", 0, 6);
  Decoded d = decode_jpeg(convert(jpeg));
  // Width and height swap. A stored pixel (x, y) is shown at (19 - y, x), so (3, 3) moves to (16,
  // 3).
  ASSERT_EQ(d.width, 20);
  ASSERT_EQ(d.height, 40);
  // Orientation 6 turns clockwise: the stored top-left corner is shown top-right.
  EXPECT_TRUE(bright(d, 16, 3));
  // This corner would be bright if the picture had not been turned.
  EXPECT_TRUE(dark(d, 3, 3));
  EXPECT_TRUE(dark(d, 3, 36));
  EXPECT_TRUE(dark(d, 16, 36));
}

TEST(ImageToJpeg, HeicFromHeifEnc) {
  TempFolder dir;
  // The source JPEG carries EXIF orientation 6; heif-enc copies that EXIF block into the HEIC but stores
  // no rotation in the container, so the picture is shown as stored and must not be turned.
  testing::write_bytes(dir / "in.jpg", encode(marked_pixels(), 40, 20, 3, ".jpg[Q=95]", 0, 6));
  // The test needs this external encoder and fails, rather than skips, when it is not installed.
  auto encoder = find_program("heif-enc");
  ASSERT_TRUE(encoder) << "heif-enc (libheif-examples) is needed";
  auto child = spawn_child({*encoder, {"-q", "90", "-o", dir / "photo.heic", dir / "in.jpg"}, {}});
  ASSERT_TRUE(child.ok());
  ASSERT_EQ(run_with_timeout(*child, std::chrono::seconds(60)).exit_code, 0);

  auto result = image_as_jpg(dir / "photo.heic");
  ASSERT_TRUE(result.ok()) << result.error();
  Decoded d = decode_jpeg(result.value());
  // The size stays 40 x 20 and the white block stays top-left; applying the copied EXIF
  // orientation would swap the sides.
  ASSERT_EQ(d.width, 40);
  ASSERT_EQ(d.height, 20);
  EXPECT_TRUE(bright(d, 3, 3));
  EXPECT_TRUE(dark(d, 36, 3));
  EXPECT_TRUE(dark(d, 3, 16));
}

TEST(ImageToJpeg, SixteenBitTiffBecomesEightBitSrgb) {
  std::vector<std::uint16_t> orange;
  for (int i = 0; i < 16 * 16; ++i) orange.insert(orange.end(), {65535, 32896, 0});
  Bytes tiff = encode(orange.data(), orange.size() * 2, 16, 16, 3, VIPS_FORMAT_USHORT, ".tif", 0, 0,
                      VIPS_INTERPRETATION_RGB16);
  Decoded d = decode_jpeg(convert(tiff));
  ASSERT_EQ(d.width, 16);
  EXPECT_NEAR(d.at(8, 8, 0), 255, 4);
  // 32896 / 257 = 128, so green must come out as the matching 8-bit value.
  EXPECT_NEAR(d.at(8, 8, 1), 128, 4);
  EXPECT_NEAR(d.at(8, 8, 2), 0, 4);
}

TEST(ImageToJpeg, FirstFrameOfAnAnimationAndBmp) {
  Bytes frames(10 * 30 * 3, 0);
  for (std::size_t i = 0; i < 10 * 10 * 3; ++i) frames[i] = 255;  // first frame white, the others black
  start_vips();
  VipsImage* raw =
      vips_image_new_from_memory_copy(frames.data(), frames.size(), 10, 30, 3, VIPS_FORMAT_UCHAR);
  // A page height of 10 splits the 10 x 30 strip into three frames. Without it the GIF would hold
  // one picture 30 high.
  vips_image_set_int(raw, "page-height", 10);
  void* buffer = nullptr;
  size_t length = 0;
  ASSERT_EQ(vips_gifsave_buffer(raw, &buffer, &length, nullptr), 0) << vips_error_buffer();
  g_object_unref(raw);
  Bytes gif(static_cast<std::uint8_t*>(buffer), static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  Decoded d = decode_jpeg(convert(gif));
  EXPECT_EQ(d.width, 10);
  // A height of 10 and a bright middle show that just the first frame was taken.
  EXPECT_EQ(d.height, 10);
  EXPECT_TRUE(bright(d, 5, 5));

  // BMP, 16 x 1 pixels of 24 bits: blue on the left half, red on the right.
  auto le32 = [](Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  };
  Bytes bmp = {'B', 'M'};
  // The file size is 54 bytes of headers plus one row of 16 * 3 = 48 bytes. BMP rows are padded to
  // a multiple of 4, which 48 already is.
  le32(bmp, 54 + 48);
  le32(bmp, 0);
  le32(bmp, 54);
  le32(bmp, 40);
  le32(bmp, 16);
  le32(bmp, 1);
  // Two 16-bit fields: one plane, then 24 bits per pixel.
  bmp.insert(bmp.end(), {1, 0, 24, 0});
  le32(bmp, 0);
  le32(bmp, 48);
  le32(bmp, 2835);
  le32(bmp, 2835);
  le32(bmp, 0);
  le32(bmp, 0);
  // BMP stores blue first, so 255, 0, 0 is blue here, while the decoded pixels below have red in
  // band 0.
  for (int x = 0; x < 16; ++x)
    bmp.insert(bmp.end(), {std::uint8_t(x < 8 ? 255 : 0), 0, std::uint8_t(x < 8 ? 0 : 255)});
  Decoded b = decode_jpeg(convert(bmp));
  ASSERT_EQ(b.width, 16);
  // Pixels 1 and 14 lie well away from the colour change at 8, where compression may blend the
  // halves.
  EXPECT_GT(b.at(1, 0, 2), 200);  // blue
  EXPECT_LT(b.at(1, 0, 0), 60);
  EXPECT_GT(b.at(14, 0, 0), 200);  // red
  EXPECT_LT(b.at(14, 0, 2), 60);
}

// Reads the unit and both densities from the JFIF segment, which must come directly after the
// start marker; otherwise it gives -1 three times. The densities are big-endian: 300 is 1 << 8 |
// 44. The name is compared with its closing NUL, hence the explicit length 5.
std::array<int, 3> jfif_density(const Bytes& jpeg) {
  if (jpeg.size() < 18 || jpeg[2] != 0xFF || jpeg[3] != 0xE0 ||
      std::string(jpeg.begin() + 6, jpeg.begin() + 11) != std::string("JFIF\0", 5)) {
    return {-1, -1, -1};
  }
  return {jpeg[13], jpeg[14] << 8 | jpeg[15], jpeg[16] << 8 | jpeg[17]};
}

TEST(ImageToJpeg, DensityIsKeptAndOtherMetadataDropped) {
  Bytes px(4 * 4 * 3, 90);
  // Unit 1 means dots per inch. An input made without a dpi must come out as 96.
  EXPECT_EQ(jfif_density(convert(encode(px, 4, 4, 3, ".png", 300))), (std::array<int, 3>{1, 300, 300}));
  EXPECT_EQ(jfif_density(convert(encode(px, 4, 4, 3, ".png"))), (std::array<int, 3>{1, 96, 96}));
  Bytes turned = convert(encode(px, 4, 4, 3, ".jpg", 72, 6));
  EXPECT_EQ(jfif_density(turned), (std::array<int, 3>{1, 72, 72}));
  std::string text(turned.begin(), turned.end());
  EXPECT_EQ(text.find("Exif"), std::string::npos);  // no orientation left to turn it twice
}

TEST(ImageToJpeg, FailuresAndTheirTexts) {
  // The 60 bytes kept for the cut-off case still hold the PNG signature and header chunk, 33 bytes
  // together. It thus counts as an image whose conversion fails, not as an unreadable file.
  Bytes png = encode(Bytes(20 * 20 * 3, 7), 20, 20, 3, ".png");
  auto bytes = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
  const std::string unreadable = kImageUnreadableText;
  const std::string failed = "Omzetten naar JPG mislukt: ";
  struct Case {
    const char* name;
    Bytes input;
    ImageLimits limits;
    std::string expected;  // exact text, or a prefix ending in ": "
  } cases[] = {
      {"text named .png", bytes("hallo, dit is geen afbeelding\n"), {}, unreadable},
      {"empty", {}, {}, unreadable},
      // A drawing gets no advice about photo extensions.
      {"svg",
       bytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"),
       {},
       failed + kSvgRefusedText},
      {"svg with a declaration and a comment",
       bytes("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- getekend -->\n<svg width=\"1\" height=\"1\"/>"),
       {},
       failed + kSvgRefusedText},
      {"other XML", bytes("<?xml version=\"1.0\"?><Document/>"), {}, unreadable},
      {"pdf",
       bytes("%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n"),
       {},
       unreadable},
      {"cut-off png", Bytes(png.begin(), png.begin() + 60), {}, failed},
      {"over the pixel cap",
       png,
       {.max_input_bytes = 1 << 20, .max_pixels = 399},
       failed + "de afbeelding is te groot"},
      {"over the byte cap",
       png,
       {.max_input_bytes = 10, .max_pixels = 1000},
       failed + "het bestand is te groot"},
  };
  for (const auto& c : cases) {
    std::string got = error_of(c.input, c.limits);
    // Texts that start with the failure prefix are compared only as a beginning, since more detail
    // may follow. Searching backwards from position 0 can match nowhere but at the start. The
    // unreadable text must match in full.
    if (c.expected.back() == ' ' || c.expected.starts_with(failed)) {
      EXPECT_EQ(got.rfind(c.expected, 0), 0u) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.expected) << c.name;
    }
  }
  // The picture has 20 * 20 = 400 pixels, so a cap of 400 lets it through and the 399 in the table
  // refuses it.
  EXPECT_EQ(error_of(png, {.max_input_bytes = 1 << 20, .max_pixels = 400}), "(no error)");
}

TEST(ImageAsJpg, ReadsTheFileOrNamesTheReadError) {
  TempFolder dir;
  auto missing = image_as_jpg(dir / "weg.heic");
  ASSERT_FALSE(missing.ok());
  // A read error is passed on as it is, without the prefix for a failed conversion.
  EXPECT_EQ(missing.error(), "Map niet gevonden: " + (dir / "weg.heic"));
  testing::write_bytes(dir / "a.png", encode(Bytes(4 * 4 * 3, 1), 4, 4, 3, ".png"));
  auto ok = image_as_jpg(dir / "a.png");
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ(decode_jpeg(ok.value()).width, 4);
}

}  // namespace
}  // namespace od::documents
