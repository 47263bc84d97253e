#include "documents/pdf/first_page.hpp"

#include <cairo.h>
#include <poppler.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "common/io_error.hpp"
#include "common/paths.hpp"
#include "common/user_file.hpp"

namespace od::documents {

namespace {

struct GObjectFree {
  void operator()(void* object) const { g_object_unref(object); }
};
struct SurfaceFree {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct CairoFree {
  void operator()(cairo_t* cairo) const { cairo_destroy(cairo); }
};

// Poppler makes its global settings on the first open, unguarded: two first opens at once would race.
std::mutex opening;

void put_u32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void put_f64(std::uint8_t* at, double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

}  // namespace

Result<std::vector<std::uint8_t>> pdf_first_page(const std::string& path, std::uint32_t pixel_width) {
  if (pixel_width == 0 || pixel_width > kFirstPageMaxWidth) return fail("Ongeldige breedte voor de pagina");
  UserFile file;
  if (auto error = file.open(path)) return fail(describe_io_error(display_path(path), error));
  GError* error = nullptr;
  std::unique_ptr<PopplerDocument, GObjectFree> doc;
  {
    std::lock_guard lock(opening);
    // Poppler reads the file through the descriptor as it needs it and closes it with the document.
    doc.reset(poppler_document_new_from_fd(file.release(), nullptr, &error));
  }
  if (!doc) {
    const bool encrypted = error && g_error_matches(error, POPPLER_ERROR, POPPLER_ERROR_ENCRYPTED);
    std::string text = error && error->message ? error->message : "onbekende fout";
    if (error) g_error_free(error);
    if (encrypted) return fail(kFirstPageEncryptedText);
    return fail("Deze PDF kan niet worden gelezen: " + text);
  }
  if (poppler_document_get_n_pages(doc.get()) < 1) return fail("De PDF heeft geen pagina's");
  std::unique_ptr<PopplerPage, GObjectFree> page(poppler_document_get_page(doc.get(), 0));
  if (!page) return fail("De eerste pagina kan niet worden gelezen");
  if (GList* fields = poppler_page_get_form_field_mapping(page.get())) {
    poppler_page_free_form_field_mapping(fields);
    return fail(kFirstPageFormText);
  }
  double page_width = 0, page_height = 0;
  poppler_page_get_size(page.get(), &page_width, &page_height);
  if (!(page_width > 0) || !(page_height > 0)) return fail("De eerste pagina heeft geen afmetingen");
  // As the preview's renderer sizes its canvas: the height follows from the same scale, rounded down.
  const double scale = pixel_width / page_width;
  const double rows = std::floor(page_height * scale);
  if (!(rows >= 1) || rows * pixel_width > double(kFirstPageMaxPixels)) return fail("De pagina is te groot");
  const auto height = static_cast<std::uint32_t>(rows);
  const auto width = pixel_width;

  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(width), int(height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return fail("Geen geheugen voor de pagina");
  {
    std::unique_ptr<cairo_t, CairoFree> cairo(cairo_create(surface.get()));
    cairo_set_source_rgb(cairo.get(), 1, 1, 1);
    cairo_paint(cairo.get());
    cairo_scale(cairo.get(), scale, scale);
    poppler_page_render(page.get(), cairo.get());
    if (cairo_status(cairo.get()) != CAIRO_STATUS_SUCCESS)
      return fail("De eerste pagina kan niet worden getekend");
  }
  cairo_surface_flush(surface.get());

  std::vector<std::uint8_t> answer(kFirstPageHeaderBytes + std::size_t(width) * height * 4);
  put_u32(answer.data(), width);
  put_u32(answer.data() + 4, height);
  put_f64(answer.data() + 8, page_width);
  put_f64(answer.data() + 16, page_height);
  // Cairo's pixels are 32-bit words, 0xAARRGGBB; painted on white, so every pixel is opaque.
  const unsigned char* rows_in = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  std::uint8_t* out = answer.data() + kFirstPageHeaderBytes;
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* row = rows_in + std::size_t(y) * stride;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      std::uint32_t pixel = 0;
      std::memcpy(&pixel, row + std::size_t(x) * 4, 4);
      out[0] = static_cast<std::uint8_t>(pixel >> 16);
      out[1] = static_cast<std::uint8_t>(pixel >> 8);
      out[2] = static_cast<std::uint8_t>(pixel);
      out[3] = 255;
    }
  }
  return answer;
}

}  // namespace od::documents
