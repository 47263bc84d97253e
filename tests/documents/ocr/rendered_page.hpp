// Invoice-like pages drawn with a Debian font through libvips, for the recognizer's tests and benchmarks.
#pragma once
#include <vips/vips.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace od::documents::ocr::testing {

inline constexpr const char* kInvoiceText =
    "<b>Factuur 2024-117</b>\n"
    "Bakkerij De Vries\n"
    "Kerkstraat 12, 3511 AB Utrecht\n"
    "Factuurdatum 14-03-2024\n"
    "\n"
    "Omschrijving                 Bedrag\n"
    "Brood en banket            € 84,50\n"
    "Bezorgkosten                € 12,50\n"
    "Subtotaal                      € 97,00\n"
    "BTW 9%                          € 8,73\n"
    "Totaal                         € 105,73\n"
    "\n"
    "Betaling binnen veertien dagen op rekening\n"
    "NL91 ABNA 0417 1643 00 onder vermelding van\n"
    "het factuurnummer. Hartelijk dank voor uw bestelling.";

struct PageLook {
  const char* text = kInvoiceText;  // Pango markup
  const char* font = "DejaVu Sans 11";
  int dpi = 300;
  int canvas_width = 0;  // 0: the text with a margin of 60 pixels
  int canvas_height = 0;
  double ink = 0;
  double paper = 255;
  int rotation = 0;  // clockwise, in quarter turns of 90 degrees
  double skew = 0;   // degrees clockwise before the quarter turns, as a sheet fed in crooked
  const char* format = ".png";
  int exif_orientation = 0;  // written when not 0
};

struct VipsUnref {
  void operator()(VipsImage* i) const { g_object_unref(i); }
};
using VipsHandle = std::unique_ptr<VipsImage, VipsUnref>;

inline std::vector<std::uint8_t> encoded(VipsImage* image, const char* format) {
  void* buffer = nullptr;
  size_t length = 0;
  if (vips_image_write_to_buffer(image, format, &buffer, &length, nullptr) != 0) return {};
  std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(buffer),
                                  static_cast<std::uint8_t*>(buffer) + length);
  g_free(buffer);
  return bytes;
}

inline constexpr VipsAngle kQuarterTurns[] = {VIPS_ANGLE_D0, VIPS_ANGLE_D90, VIPS_ANGLE_D180,
                                              VIPS_ANGLE_D270};

// The first page of a PDF as a 150 dpi scan of it, stored turned clockwise by quarter_turns; empty when
// libvips fails.
inline std::vector<std::uint8_t> scanned_pdf_page(const std::string& pdf, int quarter_turns,
                                                  const char* format) {
  if (vips_init("orvalde-tests") != 0) return {};
  VipsImage* out = nullptr;
  if (vips_pdfload(pdf.c_str(), &out, "dpi", 150.0, nullptr) != 0) return {};
  VipsHandle page(out);
  VipsArrayDouble* white = vips_array_double_newv(1, 255.0);
  const int flattened = vips_flatten(page.get(), &out, "background", white, nullptr);
  vips_area_unref(VIPS_AREA(white));
  if (flattened != 0) return {};
  page.reset(out);
  if (vips_rot(page.get(), &out, kQuarterTurns[quarter_turns % 4], nullptr) != 0) return {};
  page.reset(out);
  return encoded(page.get(), format);
}

// The page's encoded bytes; empty when libvips fails.
inline std::vector<std::uint8_t> render_page(const PageLook& look = {}) {
  if (vips_init("orvalde-tests") != 0) return {};
  VipsImage* out = nullptr;
  if (vips_text(&out, look.text, "font", look.font, "dpi", look.dpi, nullptr) != 0) return {};
  VipsHandle page(out);
  // The mask runs from 0 (paper) to 255 (ink).
  if (vips_linear1(page.get(), &out, (look.ink - look.paper) / 255.0, look.paper, "uchar", TRUE, nullptr) !=
      0)
    return {};
  page.reset(out);
  int width = look.canvas_width ? look.canvas_width : page->Xsize + 120;
  int height = look.canvas_height ? look.canvas_height : page->Ysize + 120;
  int margin = look.canvas_width ? look.canvas_width / 12 : 60;
  if (vips_embed(page.get(), &out, margin, margin, width, height, "extend", VIPS_EXTEND_BACKGROUND,
                 "background", vips_array_double_newv(1, look.paper), nullptr) != 0)
    return {};
  page.reset(out);
  if (look.skew != 0) {
    VipsArrayDouble* paper = vips_array_double_newv(1, look.paper);
    const int rotated = vips_rotate(page.get(), &out, look.skew, "background", paper, nullptr);
    vips_area_unref(VIPS_AREA(paper));
    if (rotated != 0) return {};
    page.reset(out);
  }
  if (vips_rot(page.get(), &out, kQuarterTurns[look.rotation % 4], nullptr) != 0) return {};
  page.reset(out);
  if (look.exif_orientation) {
    if (vips_copy(page.get(), &out, nullptr) != 0) return {};
    page.reset(out);
    vips_image_set_int(page.get(), VIPS_META_ORIENTATION, look.exif_orientation);
  }
  return encoded(page.get(), look.format);
}

}  // namespace od::documents::ocr::testing
