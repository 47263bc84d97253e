// The PDF trailer, cross-reference and Info reader on arbitrary bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vat/pdf_syntax.hpp"
#include "vat/pdf_vat_check.hpp"
#include "vat/pdf_xref.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto facts = od::vat::read_trailer_facts(bytes); facts && facts->info) {
    (void)od::vat::find_info_dict(bytes, *facts->info);
  }
  (void)od::vat::build_pdf_update(bytes, "{\"a\":\"(x)\\\\\"}");
  (void)od::vat::read_pdf_vat_check(bytes);
  // The cross-reference route reads through a file descriptor.
  int fd = ::memfd_create("pdf", 0);
  if (fd >= 0) {
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
      (void)od::vat::build_pdf_update_indexed(od::vat::PdfFileReader(fd, size), "t");
    }
    ::close(fd);
  }
  (void)od::vat::skip_pdf_value(bytes, 0);
  (void)od::vat::parse_pdf_dict(bytes, 0);
  return 0;
}
