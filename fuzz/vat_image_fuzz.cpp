// The JPEG segment and PNG chunk walkers and the XMP edits on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vat/image_segments.hpp"
#include "vat/image_vat_check.hpp"
#include "vat/xmp_packet.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)od::vat::read_jpeg_xmp(bytes);
  (void)od::vat::read_png_xmp(bytes);
  (void)od::vat::build_jpeg_with_check(bytes, "{\"a\":\"<&>\"}");
  (void)od::vat::build_png_with_check(bytes, "{\"a\":\"<&>\"}");
  (void)od::vat::build_xmp_packet(bytes, "t");
  (void)od::vat::extract_btw_value(bytes);
  return 0;
}
