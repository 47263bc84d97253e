// The PDF trailer, cross-reference and Info reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vat/pdf_syntax.hpp"
#include "vat/pdf_vat_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto facts = od::vat::read_trailer_facts(bytes); facts && facts->info) {
        (void)od::vat::find_info_dict(bytes, *facts->info);
    }
    (void)od::vat::build_pdf_update(bytes, "{\"a\":\"(x)\\\\\"}");
    (void)od::vat::read_pdf_vat_check(bytes);
    (void)od::vat::skip_pdf_value(bytes, 0);
    (void)od::vat::parse_pdf_dict(bytes, 0);
    return 0;
}
